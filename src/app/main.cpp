#include "Unit1.h"
#include "program_icon.h"
#include "segvane_application.h"

int main(int argc, char** argv) {
    segvane::app::SegvaneApplication app(argc, argv);
    return segvane::app::RunShowingExceptions([&app] {
        app.setWindowIcon(ProgramIcon());
        TForm1 form(QCoreApplication::arguments());
        form.show();
        QCoreApplication::exec();
    });
}

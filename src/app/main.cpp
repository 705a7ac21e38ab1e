#include "Unit1.h"
#include "program_icon.h"
#include "segvane_application.h"

int main(int argc, char** argv) {
    segvane::app::SegvaneApplication app(argc, argv);
    try {
        app.setWindowIcon(ProgramIcon());
        TForm1 form(QCoreApplication::arguments());
        form.show();
        app.exec();
    } catch (...) {
        segvane::app::ShowCurrentException();
    }
    return 0;
}

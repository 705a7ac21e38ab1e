#include "Unit1.h"
#include "program_icon.h"
#include "segvane_application.h"
#include "window_settings.h"

#include <memory>

int main(int argc, char** argv) {
    segvane::app::SegvaneApplication app(argc, argv);
    return segvane::app::RunShowingExceptions([&app] {
        app.setWindowIcon(ProgramIcon());
        TForm1 form(QCoreApplication::arguments());
        form.AttachSettings(std::make_shared<segvane::app::WindowSettings>());
        form.show();
        QCoreApplication::exec();
    });
}

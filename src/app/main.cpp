#include <QIcon>

#include "Unit1.h"
#include "segvane_application.h"

int main(int argc, char** argv) {
    segvane::app::SegvaneApplication app(argc, argv);
    try {
        app.setWindowIcon(QIcon(QStringLiteral(":/icons/segvane.png")));
        TForm1 form(QCoreApplication::arguments());
        form.show();
        app.exec();
    } catch (...) {
        segvane::app::ShowCurrentException();
    }
    return 0;
}

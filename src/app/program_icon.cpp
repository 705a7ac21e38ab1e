/*
 * Joins the three resource drawings, each at its own size, into one icon.
 */
#include "program_icon.h"

QIcon ProgramIcon() {
    QIcon icon;
    for (const int size : {16, 32, 48}) {
        icon.addFile(QStringLiteral(":/icons/segvane-%1.png").arg(size), QSize(size, size));
    }
    return icon;
}

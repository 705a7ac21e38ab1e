#pragma once

#include <QIcon>

// The program's icon in its 16, 32 and 48 pixel drawings (":/icons/segvane-<size>.png"), for the
// application's windows: QApplication::setWindowIcon(ProgramIcon()).
QIcon ProgramIcon();

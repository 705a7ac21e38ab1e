#pragma once

#include <QLocale>
#include <QString>

namespace segvane::app {

// A count or number as the window shows it, its digits grouped by commas: 1,234,567.
inline QString GroupedNumber(qlonglong n) {
    return QLocale(QLocale::English).toString(n);
}

}  // namespace segvane::app

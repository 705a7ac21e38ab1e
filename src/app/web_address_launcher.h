#pragma once

#include <QString>

// Opens the http or https address found within a line of text (from its first "http" to the next
// blank) in the desktop's web browser. Anything else in the line is never run or opened: a line
// without such an address opens nothing.
void OpenWebAddressInBrowser(const QString& line);

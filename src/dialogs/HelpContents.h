// The help-contents command: opens the program's help file, or says that there is none.
#pragma once

#include <QString>

class QWidget;

namespace platform {
class Services;
}

namespace dialogs {

// With the program's help file name.
void showHelpContents(QWidget *mainWindow, platform::Services &services);

// With the given help file name; an empty name means the program has no help.
void showHelpContents(QWidget *mainWindow, platform::Services &services, const QString &helpFile);

} // namespace dialogs

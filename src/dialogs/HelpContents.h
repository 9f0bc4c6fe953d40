// SPDX-License-Identifier: GPL-3.0-or-later
// The help-contents command: opens the help built into the program, or a help file when the
// program is given one.
#pragma once

#include <QString>

class QWidget;

namespace platform {
class Services;
}

namespace dialogs {

// With the program's help file name.
void showHelpContents(QWidget *mainWindow, platform::Services &services);

// With the given help file name; an empty name opens the built-in help window, owned by the main
// window and made on its first opening.
void showHelpContents(QWidget *mainWindow, platform::Services &services, const QString &helpFile);

} // namespace dialogs

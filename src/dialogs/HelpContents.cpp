// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/HelpContents.h"

#include "dialogs/HelpWindow.h"
#include "platform/MessageBox.h"
#include "platform/ProgramFacts.h"
#include "platform/Services.h"

#include <QWidget>

namespace dialogs {

// Opens the help either in the program's own window or through the help service, depending on
// whether the help file name is empty. The short form looks that name up and passes it on. A
// built-in window is looked for among the main window's direct children first, so repeated calls
// bring back the same one.
void showHelpContents(QWidget *mainWindow, platform::Services &services) {
    showHelpContents(mainWindow, services, platform::helpFileName());
}

void showHelpContents(QWidget *mainWindow, platform::Services &services, const QString &helpFile) {
    if (helpFile.isEmpty()) {
        // Without a main window there is nothing to search, so each call makes a new window.
        HelpWindow *help =
            mainWindow ? mainWindow->findChild<HelpWindow *>(QString(), Qt::FindDirectChildrenOnly)
                       : nullptr;
        if (help == nullptr) {
            // Owned by the main window; without one, by itself until it is closed.
            help = new HelpWindow(mainWindow);
            if (mainWindow == nullptr) {
                help->setAttribute(Qt::WA_DeleteOnClose);
            }
        }
        help->showContents();
        return;
    }
    const QString error = services.help().showContents(mainWindow, helpFile);
    if (!error.isEmpty()) {
        services.messageBox().show(error, platform::MsgIcon::None, QString());
    }
}

} // namespace dialogs

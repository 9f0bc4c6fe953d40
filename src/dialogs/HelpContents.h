// The help-contents command.
#pragma once

class QWidget;

namespace dialogs {

// Opens the help file's contents, or says that the program has none.
void showHelpContents(QWidget *mainWindow);

} // namespace dialogs

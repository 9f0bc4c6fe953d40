#include "dialogs/HelpContents.h"

namespace dialogs {

void showHelpContents(QWidget *) {}

} // namespace dialogs

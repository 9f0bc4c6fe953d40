#include "dialogs/HelpContents.h"

#include "platform/MessageBox.h"
#include "platform/ProgramFacts.h"
#include "platform/Services.h"

#include <QWidget>

namespace dialogs {

void showHelpContents(QWidget *mainWindow) {
    showHelpContents(mainWindow, platform::helpFileName());
}

void showHelpContents(QWidget *mainWindow, const QString &helpFile) {
    if (helpFile.isEmpty()) {
        const QString caption =
            mainWindow ? mainWindow->windowTitle() : platform::applicationTitle();
        platform::showMessage(
            QStringLiteral(
                "ﾍﾙﾌﾟの目次を表示できません。 このﾌﾟﾛｼﾞｪｸﾄに関連付けられたﾍﾙﾌﾟが存在しません。"),
            platform::MsgIcon::Information, caption);
        return;
    }
    const QString error = platform::services().help().showContents(mainWindow, helpFile);
    if (!error.isEmpty()) {
        platform::showMessage(error, platform::MsgIcon::None);
    }
}

} // namespace dialogs

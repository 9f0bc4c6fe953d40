#include "dialogs/HelpContents.h"

#include "platform/MessageBox.h"
#include "platform/ProgramFacts.h"
#include "platform/Services.h"

#include <QWidget>

namespace dialogs {

void showHelpContents(QWidget *mainWindow, platform::Services &services) {
    showHelpContents(mainWindow, services, platform::helpFileName());
}

void showHelpContents(QWidget *mainWindow, platform::Services &services, const QString &helpFile) {
    if (helpFile.isEmpty()) {
        const QString caption =
            mainWindow ? mainWindow->windowTitle() : platform::applicationTitle();
        services.messageBox().show(
            QStringLiteral(
                "ﾍﾙﾌﾟの目次を表示できません。 このﾌﾟﾛｼﾞｪｸﾄに関連付けられたﾍﾙﾌﾟが存在しません。"),
            platform::MsgIcon::Information, caption);
        return;
    }
    const QString error = services.help().showContents(mainWindow, helpFile);
    if (!error.isEmpty()) {
        services.messageBox().show(error, platform::MsgIcon::None, QString());
    }
}

} // namespace dialogs

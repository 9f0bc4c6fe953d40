#include "dialogs/PointListSave.h"

#include "dialogs/frmText.h"
#include "platform/FileDialogs.h"
#include "platform/MessageBox.h"
#include "platform/ProgramFacts.h"
#include "platform/Services.h"
#include "platform/TextFile.h"

namespace dialogs {

void savePointList() {
    platform::FileDialogRequest request;
    request.title = QStringLiteral("保存");
    request.filter = QStringLiteral("データーファイル(*.csv)|*.csv|すべてのファイル(*.*)|*.*");
    request.filterIndex = 1;
    request.flags = platform::kHideReadOnly | platform::kKeepCurrentDirectory;
    const std::optional<QString> chosen =
        platform::services().fileDialogs().getSaveFileName(request);
    if (!chosen || chosen->isEmpty()) {
        platform::showMessage(QStringLiteral("名前が入力されていません"), platform::MsgIcon::None,
                              platform::applicationTitle());
        return;
    }
    // A failed save is said, so the user knows the points are still only in the list.
    if (!WritePointsFile(*chosen).isEmpty()) {
        platform::showMessage(QStringLiteral("ファイルを保存できませんでした"),
                              platform::MsgIcon::Critical, platform::applicationTitle());
    }
}

QString WritePointsFile(const QString &path) {
    // The window's own text, unapplied points included; a list never opened loads hidden, so
    // its text is the kept copy.
    const QString list = frmText::instance().get().pointText();
    // Built in one buffer of the final size: each "+" on a long list would copy all of it again.
    QString text;
    text.reserve(2 + list.size() + 2);
    text += QLatin1String("\r\n");
    text += list;
    text += QLatin1String("\r\n");
    return platform::writeTextFileAtomically(path, text);
}

} // namespace dialogs

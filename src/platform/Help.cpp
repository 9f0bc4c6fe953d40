// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Help.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>
#include <QWidget>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace platform {

QString QtHelpService::showContents(QWidget *owner, const QString &helpFile) {
#ifdef Q_OS_WIN
    // HELP_CONTENTS with a zero data word, as the classic help engine expects.
    const QByteArray file = helpFile.toLocal8Bit();
    short zero = 0;
    // winId creates a native window if the owner has none yet; without an owner the handle is
    // null.
    WinHelpA(owner != nullptr ? reinterpret_cast<HWND>(owner->winId()) : nullptr, file.constData(),
             0x0003, reinterpret_cast<ULONG_PTR>(&zero));
    return QString();
#else
    Q_UNUSED(owner);
    // Tested first so that a missing file gets its own message; a false from openUrl tells only
    // that opening failed, not why.
    if (!QFileInfo::exists(helpFile)) {
        return QStringLiteral("ヘルプ ファイルが見つかりません: ") + helpFile;
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(helpFile))) {
        return QStringLiteral("ヘルプ ファイルを開けません: ") + helpFile;
    }
    return QString();
#endif
}

} // namespace platform

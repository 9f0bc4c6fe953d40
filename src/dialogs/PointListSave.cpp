// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/PointListSave.h"

#include "model/Workspace.h"
#include "platform/FileDialogs.h"
#include "platform/MessageBox.h"
#include "platform/ProgramFacts.h"
#include "platform/Services.h"
#include "platform/TextFile.h"

namespace dialogs {

bool savePointList(const model::Workspace &workspace, platform::Services &services,
                   PointsFileWriter &writer, const QString &startFolder) {
    platform::FileDialogRequest request;
    request.title = QStringLiteral("保存");
    request.filter = QStringLiteral("データーファイル(*.csv)|*.csv|すべてのファイル(*.*)|*.*");
    request.filterIndex = 1;
    request.startFolder = startFolder;
    // Replacing a file the user made earlier would lose it, so the dialog asks first.
    request.flags =
        platform::kOverwritePrompt | platform::kHideReadOnly | platform::kKeepCurrentDirectory;
    const std::optional<QString> chosen = services.fileDialogs().getSaveFileName(request);
    if (!chosen || chosen->isEmpty()) {
        services.messageBox().show(QStringLiteral("名前が入力されていません"),
                                   platform::MsgIcon::None, platform::applicationTitle());
        return false;
    }
    // A failed save is said, with the reason on a second line (a full disk, a read-only
    // place, no permission), so the user knows the points are still only in the list and
    // what to change.
    const QString error = writer.write(*chosen, workspace.pointList());
    if (!error.isEmpty()) {
        services.messageBox().show(QStringLiteral("ファイルを保存できませんでした\n") + error,
                                   platform::MsgIcon::Critical, platform::applicationTitle());
        return false;
    }
    return true;
}

bool savePointList(const model::Workspace &workspace, platform::Services &services,
                   const QString &startFolder) {
    PointsFileWriter writer;
    return savePointList(workspace, services, writer, startFolder);
}

QString PointsFileWriter::write(const QString &path, const QString &pointList) {
    // An empty line, the list, a line end: encoded straight into the one buffer that is
    // written, without a joined copy of the text first. The same list (the very text the
    // workspace still shares with the one kept here) has the same bytes.
    const bool same = m_list.isSharedWith(pointList) &&
                      m_list.constData() == pointList.constData() &&
                      m_list.size() == pointList.size() && !m_bytes.isEmpty();
    if (!same) {
        // Forgotten first: bytes made only halfway never pass for the list's.
        m_list = QString();
        platform::toSystemCodePage(pointList, QByteArrayView("\r\n"), QByteArrayView("\r\n"),
                                   m_bytes);
        m_list = pointList;
    }
    return platform::writeBytesAtomically(path, m_bytes);
}

QString writePointsFile(const QString &path, const QString &pointList) {
    return PointsFileWriter().write(path, pointList);
}

} // namespace dialogs

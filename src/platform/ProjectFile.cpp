// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ProjectFile.h"

#include "model/ProjectFormat.h"
#include "picture/PictureLoader.h"
#include "platform/TextFile.h"

#include <QFile>
#include <QFileInfo>
#include <variant>

namespace platform {

// Reads a project's bytes up to the project limit and parses them into a model, or returns the
// text to show the user. The picture stored in a project is decoded separately, at its saved page.
// Saving serialises the model and leaves replacing the file to writeBytesAtomically.
QString projectUnreadableText() {
    return QStringLiteral("プロジェクトファイルを読み込めません");
}

ProjectFileRead readProjectFile(const QString &path) {
    QFile file(path);
    // isFile() is tested first, so a FIFO is never opened, which could block waiting for a writer.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        return {std::nullopt, projectUnreadableText()};
    }
    const QByteArray text = picture::readAtMost(file, model::kMaxProjectFileBytes);
    // A read that breaks off leaves fewer bytes, which would otherwise be parsed as if they were
    // the whole project.
    if (file.error() != QFileDevice::NoError) {
        return {std::nullopt, projectUnreadableText()};
    }
    std::variant<model::Project, model::ProjectRefusal> read = model::readProject(text);
    if (const auto *refusal = std::get_if<model::ProjectRefusal>(&read)) {
        return {std::nullopt, model::projectRefusalText(*refusal)};
    }
    return {std::get<model::Project>(std::move(read)), QString()};
}

picture::PictureLoadResult loadProjectPicture(const model::ProjectPicture &picture,
                                              qint64 heldBytes) {
    const auto refused = [] {
        picture::PictureLoadResult result;
        result.refusal = picture::PictureRefusal::Malformed;
        return result;
    };
    picture::PictureLoadResult result = picture::loadPictureBytes(picture.bytes, heldBytes);
    if (result.needsPageChoice()) {
        // Pages count from 0: of 3 pages, 0 to 2 pass and 3 is refused.
        if (picture.pdfPage >= result.pages->pageCount()) {
            return refused();
        }
        return picture::loadPdfPage(*result.pages, picture.pdfPage);
    }
    // Only a PDF of more pages has a page other than the first.
    if (result.ok() && picture.pdfPage != 0) {
        return refused();
    }
    return result;
}

QString writeProjectFile(const QString &path, const model::Project &project) {
    return writeBytesAtomically(path, model::writeProject(project));
}

} // namespace platform

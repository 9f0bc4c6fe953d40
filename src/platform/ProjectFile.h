// SPDX-License-Identifier: GPL-3.0-or-later
// Project files on disk: read within the project limit and checked field by field, written
// atomically so a failed save keeps the old file whole.
#pragma once

#include "model/Project.h"
#include "picture/PictureLoader.h"

#include <QString>
#include <optional>

namespace platform {

struct ProjectFileRead {
    std::optional<model::Project> project;
    QString error; // what to tell the user when there is no project
};

ProjectFileRead readProjectFile(const QString &path);
// Empty on success, else the error; the file at path is then as it was.
QString writeProjectFile(const QString &path, const model::Project &project);

// A project's picture at its page, through the loader and limits every picture file goes
// through: a page the picture does not have is refused as a damaged picture. heldBytes: as for
// picture::loadPictureFile.
picture::PictureLoadResult loadProjectPicture(const model::ProjectPicture &picture,
                                              qint64 heldBytes = 0);

// "プロジェクトファイルを読み込めません": the file cannot be opened or read.
QString projectUnreadableText();

} // namespace platform

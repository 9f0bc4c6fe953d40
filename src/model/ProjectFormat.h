// SPDX-License-Identifier: GPL-3.0-or-later
// The project file's text: a JSON object naming its format and version, with the picture's
// bytes in base64 (docs/project-file.md). Reading checks every field and refuses anything that
// is not a complete project of a version this program knows, with values in range.
#pragma once

#include "model/Project.h"

#include <QByteArray>
#include <QString>
#include <variant>

namespace model {

// Why a text was not taken as a project.
enum class ProjectRefusal {
    NotAProject, // some other file
    Damaged,     // a project that is cut short or does not parse
    NewerVersion,
    OutOfRange, // a field missing, of the wrong type, or with a value outside its range
    TooLarge,
};

// The message for a refusal, as the user reads it.
QString projectRefusalText(ProjectRefusal refusal);

constexpr int kProjectFormatVersion = 1;
// A project file is never read beyond this; the picture inside is held to the picture limits
// as well, by the picture loader that decodes it.
constexpr qint64 kMaxProjectFileBytes = qint64(512) << 20;
// The point list and every other text of a project, in UTF-16 code units.
constexpr qsizetype kMaxProjectTextLength = qsizetype(64) << 20;

// True when the path ends in ".qvproj", in any letter case.
bool isProjectFile(const QString &path);
// The ending a saved project gets when its name has none.
QString projectFileSuffix();

QByteArray writeProject(const Project &project);
std::variant<Project, ProjectRefusal> readProject(const QByteArray &text);

} // namespace model

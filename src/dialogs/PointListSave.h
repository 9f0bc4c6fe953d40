// SPDX-License-Identifier: GPL-3.0-or-later
// Saving the point list to a comma-separated file.
#pragma once

#include <QString>

namespace model {
class Workspace;
}
namespace platform {
class Services;
}

namespace dialogs {

// The whole save command: asks for a file name (a file that exists is replaced only when the
// user says so) and writes the workspace's list there. The dialog starts in startFolder (the
// picture's). True when the list was written.
bool savePointList(const model::Workspace &workspace, platform::Services &services,
                   const QString &startFolder = QString());

// Writes pointList (lines ended by CR LF) to path as the file holds it. Returns an empty string
// on success, else the error text; on failure an existing file is left as it was.
QString writePointsFile(const QString &path, const QString &pointList);

} // namespace dialogs

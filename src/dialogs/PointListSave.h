// SPDX-License-Identifier: GPL-3.0-or-later
// Saving the point list to a comma-separated file.
#pragma once

#include <QByteArray>
#include <QString>

namespace model {
class Workspace;
}
namespace platform {
class Services;
}

namespace dialogs {

// Writes point lists to files, keeping the bytes of the last list it wrote: a list saved
// again unchanged is not encoded again, and a changed one is encoded into the memory the last
// one used, so that a save costs little more than the write itself.
class PointsFileWriter {
public:
    // Writes pointList (lines ended by CR LF) to path as the file holds it: an empty line, the
    // list, a line end. Returns an empty string on success, else the error text; on failure an
    // existing file is left as it was.
    QString write(const QString &path, const QString &pointList);

private:
    QString m_list; // the list m_bytes were made from
    QByteArray m_bytes;
};

// The whole save command: asks for a file name (a file that exists is replaced only when the
// user says so) and writes the workspace's list there through writer. The dialog starts in
// startFolder (the picture's). True when the list was written.
bool savePointList(const model::Workspace &workspace, platform::Services &services,
                   PointsFileWriter &writer, const QString &startFolder = QString());

// The same through a writer of its own, which keeps nothing.
bool savePointList(const model::Workspace &workspace, platform::Services &services,
                   const QString &startFolder = QString());

// Writes pointList to path as PointsFileWriter::write does, without keeping anything.
QString writePointsFile(const QString &path, const QString &pointList);

} // namespace dialogs

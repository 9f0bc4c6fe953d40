// Saving the point list to a comma-separated file.
#pragma once

#include <QString>

namespace dialogs {

// The whole save command: asks for a file name and writes the list there.
void savePointList();

// Writes the point list to path. Returns an empty string on success, else the error text;
// on failure an existing file is left as it was.
QString WritePointsFile(const QString &path);

} // namespace dialogs

// The file-name rule that decides whether a path is taken as a picture.
#pragma once

#include <QString>

namespace model {

// True when the last three characters of the path are exactly (with case) one of "bmp", "ico",
// "jpg", "wmf" or "gif". The path is used as it comes: no quotes or spaces are stripped.
bool isPictureFile(const QString &path);

} // namespace model

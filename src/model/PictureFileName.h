// SPDX-License-Identifier: GPL-3.0-or-later
// The file-name rule that decides whether a path is taken as a picture.
#pragma once

#include <QString>

namespace model {

// True when the path ends in one of the picture endings, in any letter case: the last three
// characters one of "bmp", "ico", "jpg", "jpe", "gif", "wmf", "emf", "png", "tif", "svg" or
// "pdf", or the last four one of "jpeg", "tiff" or "webp". Only those last characters count,
// so no dot is needed ("photo_bmp" is taken). The path is used as it comes: no quotes or
// spaces are stripped.
bool isPictureFile(const QString &path);

} // namespace model

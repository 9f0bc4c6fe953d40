// SPDX-License-Identifier: GPL-3.0-or-later
// The short English reason an SVG drawing or a PDF page gives when it passes the size limits
// of PictureLimits.h, for logs and tests.
#pragma once

#include "picture/PictureLimits.h"

#include <QString>

namespace picture {

// The reason given when a picture passes the size limits.
inline QString tooLargeErrorKind() {
    return QStringLiteral("too large");
}

// True when the user should be told the picture is too large rather than unreadable.
inline bool isTooLargeErrorKind(const QString &errorKind) {
    return errorKind == tooLargeErrorKind();
}

} // namespace picture

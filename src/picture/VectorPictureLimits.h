// SPDX-License-Identifier: GPL-3.0-or-later
// The size limits an SVG drawing or a PDF page is held to, and the reasons given when one is
// refused: a short English reason for logs and tests, and which load message the user sees.
#pragma once

#include <QSize>
#include <QString>
#include <QtGlobal>

namespace picture {

constexpr int kMaxVectorPictureSide = 16384;               // pixels a side at 100 %
constexpr qint64 kMaxVectorPictureBytes = qint64(1) << 30; // 1 GiB at four bytes a pixel
// A zoomed render of the visible part never takes more than this: about four 4K screens.
constexpr qint64 kMaxVectorRenderPixels = qint64(32) << 20;

// The longest side a re-render may scale the whole picture to: 16384 pixels at 3200 % on a
// display of ratio 8, far within what an int and the renderers hold.
constexpr double kMaxVectorScaledSide = double(1 << 22);

// Whether a picture of this many pixels may be rendered at 100 %.
inline bool isVectorPictureSizeAllowed(double width, double height) {
    return width >= 1 && height >= 1 && width <= kMaxVectorPictureSide &&
           height <= kMaxVectorPictureSide && width * height * 4 <= double(kMaxVectorPictureBytes);
}

// The reason given when a picture passes the size limits.
inline QString tooLargeErrorKind() {
    return QStringLiteral("too large");
}

// True when the user should be told the picture is too large rather than unreadable.
inline bool isTooLargeErrorKind(const QString &errorKind) {
    return errorKind == tooLargeErrorKind();
}

} // namespace picture

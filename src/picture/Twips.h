// SPDX-License-Identifier: GPL-3.0-or-later
// Conversion between twips, the unit of every place and size in the program, and Qt's
// logical pixels. The one place that knows the ratio.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <cmath>

namespace picture {

// 1440 twips per inch at 96 logical pixels per inch. Logical pixels, not device pixels,
// so layouts and pointer positions come out the same at any scale factor.
inline constexpr double kTwipsPerPixel = 15.0;

inline constexpr double pixelsToTwips(double pixels) {
    return pixels * kTwipsPerPixel;
}

inline int twipsToPixels(double twips) {
    return static_cast<int>(std::lround(twips / kTwipsPerPixel));
}

inline QSize twipsToPixels(double width, double height) {
    return {twipsToPixels(width), twipsToPixels(height)};
}

inline QRect twipsRect(double left, double top, double width, double height) {
    return {twipsToPixels(left), twipsToPixels(top), twipsToPixels(width), twipsToPixels(height)};
}

inline QPoint twipsPoint(double x, double y) {
    return {twipsToPixels(x), twipsToPixels(y)};
}

} // namespace picture

// SPDX-License-Identifier: GPL-3.0-or-later
// Small pieces the EMF player's record families share: region combination modes, limits of
// this kind's records, and checks on the numbers its records give.
#pragma once

#include "picture/PictureLimits.h"
#include "picture/metafile/Reader.h"

#include <QColor>
#include <QPainterPath>
#include <QRect>
#include <QTransform>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

namespace picture::emf {

inline constexpr quint32 kRgnAnd = 1;
inline constexpr quint32 kRgnOr = 2;
inline constexpr quint32 kRgnXor = 3;
inline constexpr quint32 kRgnDiff = 4;
inline constexpr quint32 kRgnCopy = 5;
inline constexpr double kMaxPenWidth = 32767; // the widest pen Qt takes
inline constexpr double kMaxTransformElement = 1.0e9;
inline constexpr quint32 kMaxTextChars = 1 << 16;
inline constexpr std::size_t kMaxFonts = 256;
inline constexpr int kMaxUserDashes = 16;

// Where a record keeps its bitmap: its BITMAPINFO's and its bits' offsets and sizes.
struct BitmapParts {
    quint32 infoAt = 0;
    quint32 infoBytes = 0;
    quint32 bitsAt = 0;
    quint32 bitsBytes = 0;
};

inline BitmapParts readBitmapParts(metafile::Reader &r) {
    BitmapParts parts;
    parts.infoAt = r.readUInt32();
    parts.infoBytes = r.readUInt32();
    parts.bitsAt = r.readUInt32();
    parts.bitsBytes = r.readUInt32();
    return parts;
}

// An integer from a float the file controls, or the fallback when it is not a number.
inline int checkedInt(double value, int fallback = 0) {
    if (!std::isfinite(value)) {
        return fallback;
    }
    return int(std::lround(std::clamp(value, -kMaxMetafileCoordinate, kMaxMetafileCoordinate)));
}

inline bool usableTransform(const QTransform &t) {
    const std::array elements{t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy()};
    for (const double e : elements) {
        if (!std::isfinite(e) || std::abs(e) > kMaxTransformElement) {
            return false;
        }
    }
    const double det = t.m11() * t.m22() - t.m12() * t.m21();
    return std::isfinite(det) && det != 0;
}

// A source rectangle within a bitmap, or an empty one for coordinates no bitmap has.
inline QRect bitmapRect(qint64 x, qint64 y, qint64 width, qint64 height) {
    constexpr qint64 kLimit = qint64(1) << 24;
    const auto inRange = [](qint64 v) { return v > -kLimit && v < kLimit; };
    if (!inRange(x) || !inRange(y) || width <= 0 || height <= 0 || width >= kLimit ||
        height >= kLimit) {
        return {};
    }
    return QRect(int(x), int(y), int(width), int(height));
}

// A path's length along its control points, an upper bound for what stroking it paints.
inline double controlLength(const QPainterPath &path) {
    double length = 0;
    for (int i = 1; i < path.elementCount(); ++i) {
        const QPainterPath::Element &e = path.elementAt(i);
        if (e.type != QPainterPath::MoveToElement) {
            const QPainterPath::Element &p = path.elementAt(i - 1);
            length += std::hypot(e.x - p.x, e.y - p.y);
        }
    }
    return length;
}

// The rows a fill's edges cross within top..bottom, closing edges included: what the raster
// engine steps through to fill the path, however small its area.
inline double fillEdgeRows(const QPainterPath &path, double top, double bottom) {
    const auto rows = [top, bottom](double a, double b) {
        return std::abs(std::clamp(a, top, bottom) - std::clamp(b, top, bottom));
    };
    double crossed = 0;
    QPointF start;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element &e = path.elementAt(i);
        if (e.type == QPainterPath::MoveToElement) {
            if (i > 0) {
                crossed += rows(path.elementAt(i - 1).y, start.y());
            }
            start = QPointF(e.x, e.y);
        } else {
            crossed += rows(e.y, path.elementAt(i - 1).y);
        }
    }
    if (path.elementCount() > 0) {
        crossed += rows(path.elementAt(path.elementCount() - 1).y, start.y());
    }
    return crossed;
}

} // namespace picture::emf

// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/metafile/Region.h"

#include "picture/PictureLimits.h"
#include "picture/metafile/Reader.h"

#include <algorithm>
#include <cmath>

namespace picture::metafile {

// Turns metafile rectangles and painter paths into pixel regions while bounding the work and the
// size of the result. What readRegionData returns suits toPixelRect, and its pixel rectangles suit
// uniteRects, which sorts them and merges them in halves through uniteRange, paying a shared
// WorkBudget. Paths go another way: pathRegion cuts each figure near the canvas before Qt turns it
// into a region. Finished regions can then be measured, by rectangles times height here and by
// summed rows in regionSpans.
bool regionIsSimpleEnough(const QRegion &region) {
    const qint64 rects = region.rectCount();
    return rects <= kMaxMetafileRegionRects &&
           rects * qint64(region.boundingRect().height()) <= kMaxRegionSpans;
}

qint64 regionSpans(const QRegion &region) {
    // Rows are counted once per rectangle, so two rectangles side by side, each 10 rows high, give
    // 20.
    qint64 spans = 0;
    for (const QRect &rect : region) {
        spans += rect.height();
    }
    return spans;
}

namespace {

constexpr quint32 kRegionHeaderBytes = 32;
constexpr quint32 kRegionTypeRects = 1;

int pixelEdge(double value) {
    // This test has to come first, because clamping a NaN leaves it a NaN. The clamp then keeps
    // the rounded value within the coordinate limit before it becomes an int.
    if (!std::isfinite(value)) {
        return 0;
    }
    return int(std::lround(std::clamp(value, -kMaxMetafileCoordinate, kMaxMetafileCoordinate)));
}

std::optional<QRegion> uniteRange(const std::vector<QRect> &rects, size_t begin, size_t end,
                                  WorkBudget &budget) {
    // Small groups are added one by one without charge here, since uniteRects has already paid for
    // each input rectangle. Twenty rectangles split into 10 and 10, then into four groups of 5.
    if (end - begin <= 8) {
        QRegion region;
        for (size_t i = begin; i < end; ++i) {
            region += rects[i];
        }
        return region;
    }
    const size_t middle = begin + (end - begin) / 2;
    std::optional<QRegion> first = uniteRange(rects, begin, middle, budget);
    if (!first) {
        return std::nullopt;
    }
    std::optional<QRegion> second = uniteRange(rects, middle, end, budget);
    // The charge follows what the halves have become, not how many rectangles went in: halves of 5
    // and 3 rectangles cost 8 * kRegionRectCost.
    if (!second ||
        !budget.spend((qint64(first->rectCount()) + second->rectCount()) * kRegionRectCost)) {
        return std::nullopt;
    }
    return first->united(*second);
}

// One pass of polygon clipping: keeps the side of an axis-aligned edge where inside() holds.
template <typename Inside, typename Cross>
QPolygonF clipAgainst(const QPolygonF &polygon, Inside inside, Cross cross) {
    QPolygonF out;
    for (qsizetype i = 0; i < polygon.size(); ++i) {
        const QPointF &a = polygon[i];
        // The modulo joins the last point to the first, so the polygon is treated as closed.
        const QPointF &b = polygon[(i + 1) % polygon.size()];
        if (inside(a)) {
            out.append(a);
            if (!inside(b)) {
                out.append(cross(a, b));
            }
        } else if (inside(b)) {
            out.append(cross(a, b));
        }
    }
    return out;
}

QPolygonF clipToRect(const QPolygonF &polygon, const QRectF &r) {
    // Called only for edges with one end on each side of the line, so the divisor is not zero.
    // From (0, 0) to (10, 20), x = 5 gives y = 10.
    const auto atX = [](const QPointF &a, const QPointF &b, double x) {
        return QPointF(x, a.y() + (b.y() - a.y()) * (x - a.x()) / (b.x() - a.x()));
    };
    const auto atY = [](const QPointF &a, const QPointF &b, double y) {
        return QPointF(a.x() + (b.x() - a.x()) * (y - a.y()) / (b.y() - a.y()), y);
    };
    QPolygonF p = clipAgainst(
        polygon, [&](const QPointF &q) { return q.x() >= r.left(); },
        [&](const QPointF &a, const QPointF &b) { return atX(a, b, r.left()); });
    p = clipAgainst(
        p, [&](const QPointF &q) { return q.x() <= r.right(); },
        [&](const QPointF &a, const QPointF &b) { return atX(a, b, r.right()); });
    p = clipAgainst(
        p, [&](const QPointF &q) { return q.y() >= r.top(); },
        [&](const QPointF &a, const QPointF &b) { return atY(a, b, r.top()); });
    return clipAgainst(
        p, [&](const QPointF &q) { return q.y() <= r.bottom(); },
        [&](const QPointF &a, const QPointF &b) { return atY(a, b, r.bottom()); });
}

} // namespace

QRegion pathRegion(const QPainterPath &path, const QRect &canvas) {
    // The extra pixel on each side puts the edges made by clipping outside the canvas; the final
    // intersection removes it.
    const QRectF bounds = QRectF(canvas).adjusted(-1, -1, 1, 1);
    QRegion region;
    for (const QPolygonF &figure : path.toSubpathPolygons()) {
        const QPolygonF inside = clipToRect(figure, bounds);
        if (inside.size() >= 3) {
            region ^= QRegion(inside.toPolygon(), path.fillRule());
        }
    }
    return region.intersected(canvas);
}

std::optional<std::vector<QRectF>> readRegionData(QByteArrayView data) {
    Reader r(data);
    const quint32 headerSize = r.readUInt32();
    const quint32 type = r.readUInt32();
    const quint32 count = r.readUInt32();
    r.readUInt32(); // size of the rectangles in bytes
    r.readRectL();  // bounds
    // The count is checked against the bytes left before memory is reserved for it. At 16 bytes a
    // rectangle, a count of 3 needs 48 bytes after the header.
    if (!r.ok() || headerSize != kRegionHeaderBytes || type != kRegionTypeRects ||
        count > kMaxRegionDataRects || qint64(count) * 16 > r.remaining()) {
        return std::nullopt;
    }
    std::vector<QRectF> rects;
    rects.reserve(count);
    for (quint32 i = 0; i < count; ++i) {
        const metafile::RectL rect = r.readRectL();
        if (rect.right > rect.left && rect.bottom > rect.top) {
            rects.emplace_back(QPointF(rect.left, rect.top), QPointF(rect.right, rect.bottom));
        }
    }
    return rects;
}

QRect toPixelRect(const QRectF &rect, const QTransform &transform, const QRect &canvas) {
    const QRectF mapped = transform.mapRect(rect);
    const int left = pixelEdge(mapped.left());
    const int top = pixelEdge(mapped.top());
    const int right = pixelEdge(mapped.right());
    const int bottom = pixelEdge(mapped.bottom());
    // A rectangle whose opposite edges round to the same pixel vanishes: 2.1 to 2.4 becomes 2 to
    // 2.
    if (right <= left || bottom <= top) {
        return {};
    }
    // QRect's corner is inclusive, hence the minus one: edges 2.4 and 5.6 round to 2 and 6 and
    // cover pixels 2 to 5.
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)).intersected(canvas);
}

std::optional<QRegion> uniteRects(std::vector<QRect> rects, WorkBudget &budget) {
    rects.erase(
        std::remove_if(rects.begin(), rects.end(), [](const QRect &r) { return r.isEmpty(); }),
        rects.end());
    // Empty rectangles are gone by now and count towards neither limit. With none left the charge
    // is zero, yet a spent or stopped budget still gives no region.
    if (rects.size() > size_t(kMaxRegionDataRects) ||
        !budget.spend(qint64(rects.size()) * kRegionRectCost)) {
        return std::nullopt;
    }
    if (rects.empty()) {
        return QRegion();
    }
    // Ordering by top, then left, gives each half neighbouring rows, which keeps the partial
    // unions simple.
    std::sort(rects.begin(), rects.end(), [](const QRect &a, const QRect &b) {
        return a.top() != b.top() ? a.top() < b.top() : a.left() < b.left();
    });
    return uniteRange(rects, 0, rects.size(), budget);
}

} // namespace picture::metafile

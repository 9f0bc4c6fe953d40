// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/wmf/WmfRegion.h"

#include "picture/wmf/WmfConstants.h"

#include <algorithm>

namespace picture::wmf {

// Builds one QRegion from a list of rectangles while counting what the unions cost, and measures
// how complex a region is. regionFromRects() drops rectangles without area, sorts the rest and
// adds them one at a time, giving up once a limit is passed. It leaves the final check to
// regionIsSimpleEnough(); regionSpans() is a separate count.
std::optional<QRegion> regionFromRects(std::vector<QRect> rects, qint64 &work) {
    rects.erase(std::remove_if(rects.begin(), rects.end(),
                               [](const QRect &rect) { return !rect.isValid(); }),
                rects.end());
    if (rects.size() > size_t(kMaxMetafileRegionRects)) {
        return std::nullopt;
    }
    // In band order most rectangles are appended to the region, which Qt does in constant time;
    // any other union rewrites the whole region.
    std::sort(rects.begin(), rects.end(), [](const QRect &a, const QRect &b) {
        return a.top() != b.top() ? a.top() < b.top() : a.left() < b.left();
    });
    QRegion region;
    for (const QRect &rect : rects) {
        const int before = region.rectCount();
        region += rect;
        const bool appended = region.rectCount() == before + 1 && *(region.end() - 1) == rect;
        // A union that is no plain append costs the region's new size: one that leaves 50
        // rectangles adds 50.
        work += appended ? 1 : region.rectCount();
        if (region.rectCount() > kMaxMetafileRegionRects) {
            return std::nullopt;
        }
    }
    if (!regionIsSimpleEnough(region)) {
        return std::nullopt;
    }
    return region;
}

bool regionIsSimpleEnough(const QRegion &region) {
    // 64 bits keep the product with the height from overflowing.
    const qint64 rects = region.rectCount();
    return rects <= kMaxMetafileRegionRects &&
           rects * qint64(region.boundingRect().height()) <= kMaxRegionSpans;
}

qint64 regionSpans(const QRegion &region) {
    qint64 spans = 0;
    for (const QRect &rect : region) {
        spans += rect.height();
    }
    return spans;
}

} // namespace picture::wmf

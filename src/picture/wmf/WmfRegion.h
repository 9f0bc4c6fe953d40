// SPDX-License-Identifier: GPL-3.0-or-later
// Regions built only from checked rectangles, by union, and the complexity a region may have
// before the player hands it to Qt.
#pragma once

#include <QRect>
#include <QRegion>
#include <optional>
#include <vector>

namespace picture::wmf {

// The union of the rectangles with area; none when it would pass the limits of
// regionIsSimpleEnough() on the way. `work` grows by the rectangles the unions touched.
std::optional<QRegion> regionFromRects(std::vector<QRect> rects, qint64 &work);

// False for a region with more rectangles than kMaxMetafileRegionRects or more rectangles times
// rows than kMaxRegionSpans.
bool regionIsSimpleEnough(const QRegion &region);

// The rows of all its rectangles together: what Qt's raster engine walks when it clips to it.
qint64 regionSpans(const QRegion &region);

} // namespace picture::wmf

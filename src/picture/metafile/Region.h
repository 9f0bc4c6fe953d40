// SPDX-License-Identifier: GPL-3.0-or-later
// Regions for clipping and region records, built only from rectangles that were checked one
// by one and united, never from a file's band structure as given, and kept simple enough for
// the graphics library to set up as a clip.
#pragma once

#include "picture/metafile/WorkBudget.h"

#include <QByteArrayView>
#include <QPainterPath>
#include <QRect>
#include <QRectF>
#include <QRegion>
#include <QTransform>
#include <optional>
#include <vector>

namespace picture::metafile {

// A region with more rectangles times rows than this is not handed to Qt as a clip: Qt's raster
// engine sizes its clip buffers by that product (rows of the region's own height, each with a
// span per rectangle) in an int, some 12 bytes a span.
constexpr qint64 kMaxRegionSpans = qint64(1) << 22;
// Rectangles one region record may hold, and one union may take.
constexpr qint64 kMaxRegionDataRects = 1 << 20;
// What one rectangle taken into a union costs on the work budget, whether taken from the
// input or from one of the two halves being merged (measured some 5 ns each; charged with a
// wide margin, like every region operation).
constexpr qint64 kRegionRectCost = 80;

// The union of the rectangles with area, in any order, overlapping or not: sorted into bands
// and merged in halves, so that its work grows as n log n whatever the order. Each rectangle
// taken into a merge is paid for before the merge; none when there are more than
// kMaxRegionDataRects or the budget runs out on the way.
std::optional<QRegion> uniteRects(std::vector<QRect> rects, WorkBudget &budget);

// True when Qt can take the region as a clip: at most kMaxMetafileRegionRects rectangles, and
// rectangles times rows within kMaxRegionSpans.
bool regionIsSimpleEnough(const QRegion &region);

// The rows of all its rectangles together: what Qt's raster engine walks when it clips to it.
qint64 regionSpans(const QRegion &region);

// The rectangles of an RGNDATA structure (header and rectangles), in its own units, the
// empty ones dropped; none when the structure does not fit its bytes or holds too many.
std::optional<std::vector<QRectF>> readRegionData(QByteArrayView data);

// A rectangle mapped by an axis-aligned or any transform, as the integer pixels it covers
// (edges rounded, the bounding box of a rotated one), cut to `canvas`.
QRect toPixelRect(const QRectF &rect, const QTransform &transform, const QRect &canvas);

// The pixels a path covers inside the canvas; its outline is cut to the canvas first, so a
// path reaching far outside costs no more than one inside.
QRegion pathRegion(const QPainterPath &path, const QRect &canvas);

} // namespace picture::metafile

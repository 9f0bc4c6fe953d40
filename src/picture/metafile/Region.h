// SPDX-License-Identifier: GPL-3.0-or-later
// Regions for clipping and region records, built only from rectangles that were checked one
// by one and united, never from a file's band structure as given, and kept simple enough for
// the graphics library to set up as a clip.
#pragma once

#include <QByteArrayView>
#include <QPainterPath>
#include <QRect>
#include <QRectF>
#include <QRegion>
#include <QTransform>
#include <optional>
#include <vector>

namespace picture::metafile {

// A region with more rectangles times rows than this is not used: Qt's raster engine sizes its
// clip buffers by that product in an int.
constexpr qint64 kMaxRegionSpans = qint64(1) << 22;
// Rectangles times the canvas height of a clip handed over for a whole canvas.
constexpr qint64 kMaxClipRectRows = qint64(1) << 27;
// Rectangles one region record may hold.
constexpr qint64 kMaxRegionDataRects = 1 << 20;

// The union of the rectangles with area; none when it would pass the limits of
// regionIsSimpleEnough() on the way. `work` grows by the rectangles the unions touched.
std::optional<QRegion> regionFromRects(std::vector<QRect> rects, qint64 &work);

// False for a region with more rectangles than kMaxMetafileRegionRects or more rectangles times
// rows than kMaxRegionSpans. (A player that must answer for a whole canvas asks
// isSimpleEnoughOnCanvas instead.)
bool regionIsSimpleEnough(const QRegion &region);

// The rows of all its rectangles together: what Qt's raster engine walks when it clips to it.
qint64 regionSpans(const QRegion &region);

// The rectangles of an RGNDATA structure (header and rectangles), in its own units, the
// empty ones dropped; none when the structure does not fit its bytes or holds too many.
std::optional<std::vector<QRectF>> readRegionData(QByteArrayView data);

// A rectangle mapped by an axis-aligned or any transform, as the integer pixels it covers
// (edges rounded, the bounding box of a rotated one), cut to `canvas`.
QRect toPixelRect(const QRectF &rect, const QTransform &transform, const QRect &canvas);

// The union of the rectangles, in any order, overlapping or not.
QRegion uniteRects(std::vector<QRect> rects);

// The pixels a path covers inside the canvas; its outline is cut to the canvas first, so a
// path reaching far outside costs no more than one inside.
QRegion pathRegion(const QPainterPath &path, const QRect &canvas);

// True when Qt can take the region as a clip on a canvas this high without its set-up cost
// or its arithmetic running away.
bool isSimpleEnoughOnCanvas(const QRegion &region, int canvasHeight);

} // namespace picture::metafile

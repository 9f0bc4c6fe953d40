// SPDX-License-Identifier: GPL-3.0-or-later
// A paint device that draws nothing and notes everything drawn on it: the paths, polygons,
// lines, rectangles, ellipses and text a renderer (Qt SVG, Poppler's QPainter back-end) paints,
// mapped by the painter's transform, with their pens and brushes, as VectorFeatures.
#pragma once

#include "picture/PictureDocument.h"

#include <QSize>
#include <QtGlobal>
#include <functional>

class QPainter;

namespace render {

using picture::VectorFeatures;

// The most points (figure points and vertices together) one drawing is recorded with; past it
// the rest is left out, so a hostile file costs no more to record than to draw.
inline constexpr qsizetype kMaxRecordedPoints = qsizetype(1) << 20;

// What draw paints on a device of size pixels at 96 dpi, in its device pixels (the picture's
// pixels at 100 % when draw paints the picture's 100 % frame): every primitive in `shapes`, the
// vertices of lines and outlines (not of text, not of curves between their end points) in
// `vertices`, and the centres of the markers among the shapes in `markerCentres`. Shapes wholly
// outside the device are left out.
VectorFeatures recordDrawing(const QSize &size, const std::function<void(QPainter &)> &draw,
                             qsizetype maxPoints = kMaxRecordedPoints);

} // namespace render

// SPDX-License-Identifier: GPL-3.0-or-later
// Notes what the metafile core draws into VectorFeatures::shapes: each primitive with its
// figures in output pixels exactly as mapped, its box, and the colours and pen it was drawn with.
#pragma once

#include "picture/PictureDocument.h"

#include <QBrush>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>
#include <QRectF>

namespace picture::metafile {

// Shapes kept for one picture; a file drawing more is noted up to here.
constexpr qsizetype kMaxDrawnShapes = qsizetype(1) << 20;

// Notes a primitive drawn as `outputPath` with `pen` and `brush` (Qt::NoPen / Qt::NoBrush when
// it was not stroked / filled). `exactBounds`, when valid, is the shape's own box (a
// rectangle's or an ellipse's); otherwise the path's bounds are taken.
void noteDrawnShape(VectorFeatures *features, DrawnShape::Kind kind, const QPainterPath &outputPath,
                    const QPen &pen, const QBrush &brush, int object,
                    const QRectF &exactBounds = QRectF());

// Notes a text run by its box in output pixels (turned with the text), in the text colour.
void noteDrawnText(VectorFeatures *features, const QPolygonF &outputBox, const QColor &color,
                   int object);

} // namespace picture::metafile

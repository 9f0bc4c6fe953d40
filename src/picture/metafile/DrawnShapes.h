// SPDX-License-Identifier: GPL-3.0-or-later
// Notes what the metafile core draws into VectorFeatures::shapes: each primitive with its
// figures in output pixels exactly as mapped, its box, and the colours and pen it was drawn with.
#pragma once

#include "picture/PictureDocument.h"
#include "picture/PictureLimits.h"

#include <QBrush>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>
#include <QRectF>

namespace picture::metafile {

// Notes the primitives of one playback into VectorFeatures::shapes, up to kMaxDrawnShapes
// shapes and kMaxMetafileFeaturePoints points, so that a file filling huge regions over and
// over pays for its notes only once.
class ShapeNotes {
public:
    explicit ShapeNotes(VectorFeatures *features) : m_features(features) {}

    // A primitive drawn as `outputPath` with `pen` and `brush` (Qt::NoPen / Qt::NoBrush when
    // it was not stroked / filled). `exactBounds`, when valid, is the shape's own box (a
    // rectangle's or an ellipse's); otherwise the path's bounds are taken.
    void shape(DrawnShape::Kind kind, const QPainterPath &outputPath, const QPen &pen,
               const QBrush &brush, int object, const QRectF &exactBounds = QRectF());
    // A text run by its box in output pixels (turned with the text), in the text colour.
    void text(const QPolygonF &outputBox, const QColor &color, int object);
    // True when a shape of this many points would still be noted.
    bool hasRoom(qsizetype points) const;

private:
    VectorFeatures *m_features; // none: nothing is noted
    qsizetype m_points = 0;
};

// Shapes kept for one picture, and the points of one: a region of thousands of rectangles is
// no chart's primitive, and noting it again on every fill would cost more than drawing it.
constexpr qsizetype kMaxDrawnShapes = qsizetype(1) << 20;
constexpr qsizetype kMaxDrawnShapePoints = qsizetype(1) << 14;

} // namespace picture::metafile

// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/metafile/DrawnShapes.h"

namespace picture::metafile {

namespace {

std::vector<QPointF> figureOf(const QPolygonF &polygon, bool &closed) {
    std::vector<QPointF> points(polygon.begin(), polygon.end());
    // A closed subpath ends where it began; the repeated point is no vertex of its own.
    if (points.size() >= 3 && points.front() == points.back()) {
        points.pop_back();
    } else {
        closed = false;
    }
    return points;
}

} // namespace

void noteDrawnShape(VectorFeatures *features, DrawnShape::Kind kind, const QPainterPath &outputPath,
                    const QPen &pen, const QBrush &brush, int object, const QRectF &exactBounds) {
    if (!features || qsizetype(features->shapes.size()) >= kMaxDrawnShapes) {
        return;
    }
    DrawnShape shape;
    shape.kind = kind;
    shape.closed = true;
    for (const QPolygonF &polygon : outputPath.toSubpathPolygons()) {
        if (!polygon.isEmpty()) {
            shape.figures.push_back(figureOf(polygon, shape.closed));
        }
    }
    if (shape.figures.empty()) {
        return;
    }
    shape.bounds = exactBounds.isValid() ? exactBounds : outputPath.boundingRect();
    shape.stroked = pen.style() != Qt::NoPen;
    shape.filled = brush.style() != Qt::NoBrush;
    shape.pen = shape.stroked ? pen.color().rgba() : 0;
    shape.brush = shape.filled ? brush.color().rgba() : 0;
    shape.penWidth = shape.stroked ? pen.widthF() : 0;
    shape.object = object;
    features->shapes.push_back(std::move(shape));
}

void noteDrawnText(VectorFeatures *features, const QPolygonF &outputBox, const QColor &color,
                   int object) {
    if (!features || qsizetype(features->shapes.size()) >= kMaxDrawnShapes || outputBox.isEmpty()) {
        return;
    }
    DrawnShape shape;
    shape.kind = DrawnShape::Kind::Text;
    shape.figures.emplace_back(outputBox.begin(), outputBox.end());
    shape.bounds = outputBox.boundingRect();
    shape.closed = true;
    shape.filled = true;
    shape.brush = color.rgba();
    shape.object = object;
    features->shapes.push_back(std::move(shape));
}

} // namespace picture::metafile

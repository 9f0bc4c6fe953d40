// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/metafile/DrawnShapes.h"

namespace picture::metafile {

namespace {

// Turns each drawn primitive into a DrawnShape appended to the shared feature list, one figure per
// subpath. A path and a text box both pass hasRoom before anything is built, so a refused
// primitive is dropped whole while a later, smaller one may still fit. The running point total
// grows with each shape kept and limits the ones after it.
std::vector<QPointF> figureOf(const QPolygonF &polygon, bool &closed) {
    std::vector<QPointF> points(polygon.begin(), polygon.end());
    // A closed subpath ends where it began; the repeated point is no vertex of its own.
    if (points.size() >= 3 && points.front() == points.back()) {
        points.pop_back();
    } else {
        // Only ever cleared here, so one open subpath leaves the whole shape open, whatever the
        // others are.
        closed = false;
    }
    return points;
}

} // namespace

bool ShapeNotes::hasRoom(qsizetype points) const {
    // The null test must come first, as the next operand reads through the pointer.
    return m_features && points <= kMaxDrawnShapePoints &&
           qsizetype(m_features->shapes.size()) < kMaxDrawnShapes &&
           m_points + points <= kMaxMetafileFeaturePoints;
}

void ShapeNotes::shape(DrawnShape::Kind kind, const QPainterPath &outputPath, const QPen &pen,
                       const QBrush &brush, int object, const QRectF &exactBounds) {
    // A path has about as many elements as it makes points, curves aside.
    if (!hasRoom(outputPath.elementCount())) {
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
    // A box without width or height is not valid to Qt, so a flat shape takes the path's bounds
    // too.
    shape.bounds = exactBounds.isValid() ? exactBounds : outputPath.boundingRect();
    shape.stroked = pen.style() != Qt::NoPen;
    shape.filled = brush.style() != Qt::NoBrush;
    shape.pen = shape.stroked ? pen.color().rgba() : 0;
    shape.brush = shape.filled ? brush.color().rgba() : 0;
    shape.penWidth = shape.stroked ? pen.widthF() : 0;
    shape.object = object;
    // Flattened curves can have more vertices than the elements tested above, so the real number
    // is charged.
    for (const std::vector<QPointF> &figure : shape.figures) {
        m_points += qsizetype(figure.size());
    }
    m_features->shapes.push_back(std::move(shape));
}

void ShapeNotes::text(const QPolygonF &outputBox, const QColor &color, int object) {
    if (outputBox.isEmpty() || !hasRoom(outputBox.size())) {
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
    m_points += outputBox.size();
    m_features->shapes.push_back(std::move(shape));
}

} // namespace picture::metafile

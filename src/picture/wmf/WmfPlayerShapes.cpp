// SPDX-License-Identifier: GPL-3.0-or-later
// The player's shape records: lines, polylines, polygons, boxes, arcs and pixels, and the pen,
// brush, raster operation and work limit every drawing goes through.
#include "picture/VectorMarkers.h"
#include "picture/metafile/DrawnShapes.h"
#include "picture/metafile/Reader.h"
#include "picture/metafile/Region.h"
#include "picture/wmf/WmfConstants.h"
#include "picture/wmf/WmfPlayer.h"
#include "picture/wmf/WmfPlayerSupport.h"
#include "picture/wmf/WmfRecord.h"

#include <QPainter>
#include <QtMath>
#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>

namespace picture::wmf {

// [MS-WMF] 2.3.3.10 META_LINETO
void WmfPlayer::lineTo(const WmfRecord &record) {
    metafile::Reader r(record.params);
    // The line starts at the stored position, which is kept in logical units and mapped only now,
    // so a mapping change since the last move also shifts the start.
    if (const auto to = readPoint(r)) {
        const QPolygonF line{toOutput(m_dc.currentPosition.x(), m_dc.currentPosition.y()),
                             toOutput(to->x(), to->y())};
        QPainterPath path(line.first());
        path.lineTo(line.last());
        if (drawShape(path, false, true, DrawnShape::Kind::Line)) {
            noteVertices(line);
        }
        // The position moves even when drawShape refuses the line, for instance with a null pen or
        // off the canvas, so that the next LineTo still starts from the right place.
        m_dc.currentPosition = *to;
    }
}

// [MS-WMF] 2.3.3.14 META_POLYLINE, 2.3.3.15 META_POLYGON
void WmfPlayer::polyline(const WmfRecord &record) {
    metafile::Reader r(record.params);
    const bool closed = record.function == Polygon;
    const qint16 count = r.readInt16();
    // A negative count, or one larger than the record holds, comes back as an empty polygon, so
    // the size test below rejects it along with single points.
    const QPolygonF points = readPoints(r, count);
    if (points.size() < 2) {
        return;
    }
    QPainterPath path;
    path.setFillRule(m_dc.windingFill ? Qt::WindingFill : Qt::OddEvenFill);
    path.addPolygon(points);
    if (closed) {
        path.closeSubpath();
    }
    // Only a polygon is filled. Vertices and marker are noted only when drawShape says the shape
    // was drawn.
    if (drawShape(path, closed, true,
                  closed ? DrawnShape::Kind::Polygon : DrawnShape::Kind::Polyline)) {
        noteVertices(points);
        if (closed) {
            noteMarker(points.boundingRect());
        }
    }
}

// [MS-WMF] 2.3.3.16 META_POLYPOLYGON
void WmfPlayer::polyPolygon(const WmfRecord &record) {
    metafile::Reader r(record.params);
    const quint16 polygons = r.readUInt16();
    const std::optional<std::vector<quint32>> counts =
        r.ok() ? r.readCounts(polygons, 2) : std::nullopt;
    // Each point takes 4 bytes, so counts of 3 and 5 need 32 bytes. The sum is kept in 64 bits,
    // and a record that is too short is dropped whole before anything is drawn.
    if (!counts || std::accumulate(counts->begin(), counts->end(), qint64(0)) * 4 > r.remaining()) {
        return;
    }
    // All polygons go into one path so that the fill rule works across them: under odd-even
    // filling, a polygon inside another cuts a hole. Drawn one by one, the inner one would be
    // painted over the outer.
    QPainterPath path;
    path.setFillRule(m_dc.windingFill ? Qt::WindingFill : Qt::OddEvenFill);
    std::vector<QPolygonF> polygonsDrawn;
    for (const quint32 count : *counts) {
        QPolygonF points = readPoints(r, int(count));
        // A polygon of one point is left out, but its point has been read, so the next polygon
        // still starts at the right byte.
        if (points.size() >= 2) {
            path.addPolygon(points);
            path.closeSubpath();
            polygonsDrawn.push_back(std::move(points));
        }
    }
    if (!path.isEmpty() && drawShape(path, true, true, DrawnShape::Kind::Polygon)) {
        for (const QPolygonF &points : polygonsDrawn) {
            noteVertices(points);
            noteMarker(points.boundingRect());
        }
    }
}

// [MS-WMF] 2.3.3.17 META_RECTANGLE, 2.3.3.3 META_ELLIPSE, 2.3.3.18 META_ROUNDRECT
void WmfPlayer::boxShape(const WmfRecord &record) {
    metafile::Reader r(record.params);
    qint16 cornerHeight = 0;
    qint16 cornerWidth = 0;
    // Only a rounded rectangle has the two corner sizes, stored ahead of the box. For the other
    // shapes they stay zero and the box comes first.
    if (record.function == RoundRect) {
        cornerHeight = r.readInt16();
        cornerWidth = r.readInt16();
    }
    const LogicalBox box = readBox(r);
    if (!r.ok()) {
        return;
    }
    const QRectF rect = toOutputRect(box.left, box.top, box.right, box.bottom);
    const QPointF s = scale();
    // The corner sizes are full widths and heights, hence the halving: a corner width of 20 at a
    // horizontal scale of 0.5 gives 5. The absolute value keeps them positive when an axis is
    // mirrored.
    const QPainterPath path =
        boxPath(record.function == Rectangle ? BoxShape::Rectangle
                : record.function == Ellipse ? BoxShape::Ellipse
                                             : BoxShape::RoundRect,
                rect, std::abs(cornerWidth * s.x()) / 2, std::abs(cornerHeight * s.y()) / 2);
    const DrawnShape::Kind kind = record.function == Rectangle ? DrawnShape::Kind::Rectangle
                                  : record.function == Ellipse ? DrawnShape::Kind::Ellipse
                                                               : DrawnShape::Kind::Path;
    if (drawShape(path, true, true, kind, rect)) {
        // The corners of an ellipse's or a rounded rectangle's box are not points of its outline,
        // so only a plain rectangle notes them as vertices.
        if (record.function == Rectangle) {
            noteVertices(
                QPolygonF{rect.topLeft(), rect.topRight(), rect.bottomRight(), rect.bottomLeft()});
        }
        noteMarker(rect);
    }
}

// [MS-WMF] 2.3.3.1 META_ARC, 2.3.3.13 META_PIE, 2.3.3.2 META_CHORD
void WmfPlayer::arcLike(const WmfRecord &record) {
    metafile::Reader r(record.params);
    // The end point is stored before the start point, and y before x in both. Swapping them would
    // draw the complementary part of the ellipse.
    const qint16 yEnd = r.readInt16();
    const qint16 xEnd = r.readInt16();
    const qint16 yStart = r.readInt16();
    const qint16 xStart = r.readInt16();
    const LogicalBox box = readBox(r);
    if (!r.ok()) {
        return;
    }
    const QRectF rect = toOutputRect(box.left, box.top, box.right, box.bottom);
    // toOutputRect returns a normalized rectangle, so a mirrored box passes here and only one
    // flattened to no width or height is dropped.
    if (rect.width() <= 0 || rect.height() <= 0) {
        return;
    }
    const ArcKind kind = record.function == Pie     ? ArcKind::Pie
                         : record.function == Chord ? ArcKind::Chord
                                                    : ArcKind::Arc;
    const QPainterPath path = arcPath(rect, toOutput(xStart, yStart), toOutput(xEnd, yEnd), kind);
    // A plain arc is stroked only; pies and chords are filled as well.
    drawShape(path, record.function != Arc, true, DrawnShape::Kind::Path);
}

// [MS-WMF] 2.3.3.19 META_SETPIXEL
void WmfPlayer::setPixel(const WmfRecord &record) {
    metafile::Reader r(record.params);
    const quint32 color = r.readUInt32();
    if (const auto at = readPoint(r)) {
        const QPointF p = toOutput(at->x(), at->y());
        QPainterPath path;
        // The point is widened to the whole output pixel it falls in, whatever the scale: (10.7,
        // 3.2) fills the square from (10, 3) to (11, 4).
        path.addRect(QRectF(std::floor(p.x()), std::floor(p.y()), 1, 1));
        // The record carries its own colour, so the pen, the brush and the raster operation of the
        // device context play no part; -1 selects plain source-over.
        fillOutputArea(path, QBrush(colorRef(color)), -1, DrawnShape::Kind::Rectangle);
    }
}

// Reads points stored x before y, the opposite of readPoint, and maps each to output pixels. When
// the count is not positive or does not fit the record, the result is empty and the reader has not
// moved.
QPolygonF WmfPlayer::readPoints(metafile::Reader &reader, int count) const {
    QPolygonF points;
    if (count <= 0 || qint64(count) * 4 > reader.remaining()) {
        return points;
    }
    points.reserve(count);
    for (int i = 0; i < count; ++i) {
        const qint16 x = reader.readInt16();
        const qint16 y = reader.readInt16();
        points.append(toOutput(x, y));
    }
    return points;
}

// Gate that a drawing passes before it touches the painter. It returns true only when a painter
// exists, part of the bounds lies on the canvas and the budget covers the cost, so callers may use
// m_painter only after a true result.
bool WmfPlayer::admit(const QRectF &outputBounds) {
    if (!isFiniteRect(outputBounds)) {
        return false;
    }
    // The bounds grow before the painter is checked, so playing without a painter still measures
    // the picture, and shapes outside the canvas count too.
    m_drawnBounds = m_drawnBounds.isNull() ? outputBounds : m_drawnBounds.united(outputBounds);
    if (!m_painter) {
        return false;
    }
    const QRectF visible = outputBounds.intersected(m_frame.canvas);
    if (visible.isEmpty()) {
        return false;
    }
    // The cost is the visible area in pixels plus one, so that slivers are not free: 10 by 20
    // pixels cost 201, and half a pixel by half a pixel costs 1.
    qint64 cost = qint64(visible.width() * visible.height()) + 1;
    if (m_dc.clipRegion) {
        // Qt turns a new clip into one span per row of each rectangle when it first draws with
        // it, and then walks the clip's rectangles on every row drawn, at most all its rows.
        const qint64 rows = qint64(visible.height()) + 1;
        // With 11 rows and 3 clip rectangles the walk is at most 33 spans, but if the whole clip
        // has only 20, then 20 are charged.
        cost += std::min(m_clipSpans, rows * m_clipRects) * kClipSpanCost;
        if (m_clipSetUpPending) {
            cost += m_clipRects * kRegionRectCost + m_clipSpans * kClipSpanCost;
        }
    }
    // The cost is paid before the clip is handed to the painter, so a clip the budget cannot cover
    // is never set up.
    if (!spend(cost)) {
        return false;
    }
    // The clip is set at the first drawing that needs it, so one replaced before any drawing costs
    // nothing here. The flag may be set only while m_dc.clipRegion holds a region, since it is
    // dereferenced without a check.
    if (m_clipSetUpPending) {
        m_painter->setClipRegion(*m_dc.clipRegion);
        m_clipSetUpPending = false;
    }
    return true;
}

bool WmfPlayer::spend(qint64 units) {
    // Running out of budget does more than refuse this drawing: m_stop is raised too, and is not
    // lowered here.
    if (!m_budget.spend(units)) {
        m_stop = true;
        return false;
    }
    return true;
}

QPen WmfPlayer::outputPen() const {
    const quint16 style = m_dc.pen.style & PenStyleMask;
    if (style == PenNull) {
        return Qt::NoPen;
    }
    QPen pen(m_dc.pen.color);
    // Only the horizontal scale sets the width, so a pen keeps one thickness in all directions
    // even when the axes are scaled differently.
    const double width = std::abs(m_dc.pen.width * scale().x());
    // Windows draws a pen thinner than an output pixel one pixel wide.
    pen.setWidthF(width <= 1.0 ? 0.0 : std::min(width, kMaxMetafileCoordinate));
    applyPenStyle(pen, m_dc.pen.style);
    return pen;
}

QBrush WmfPlayer::outputBrush(const metafile::Brush &brush) const {
    // A pattern keeps its pixels at every scale.
    return metafile::qtBrush(brush, m_dc.bkColor, m_dc.textColor, QPointF(1, 1));
}

// Applies the binary raster operation of the device context; false when nothing is drawn.
bool WmfPlayer::prepareRop2(QPen &pen, QBrush &brush) const {
    // Needs a painter, so it may run only after admit has returned true. The mode stays on the
    // painter until the caller puts source-over back.
    const std::optional<QPainter::CompositionMode> mode = rop2Composition(m_dc.rop2, pen, brush);
    if (!mode) {
        return false;
    }
    m_painter->setCompositionMode(*mode);
    return true;
}

// True when the shape was drawn (some of it may lie inside the canvas).
bool WmfPlayer::drawShape(const QPainterPath &outputPath, bool fill, bool stroke,
                          DrawnShape::Kind kind, const QRectF &exactBounds) {
    QPen pen = stroke ? outputPen() : QPen(Qt::NoPen);
    QBrush brush = fill ? outputBrush(m_dc.brush) : QBrush(Qt::NoBrush);
    // A shape with neither outline nor filling leaves before admit, so it costs nothing and does
    // not widen the drawn bounds.
    if (pen.style() == Qt::NoPen && brush.style() == Qt::NoBrush) {
        return false;
    }
    // Half the pen lies outside the path, and one pixel is added for rounding: a pen 6 wide gives
    // a margin of 4. Without a margin, a horizontal line would have empty bounds and admit would
    // refuse it.
    const double margin = pen.style() == Qt::NoPen ? 1.0 : pen.widthF() / 2 + 1.0;
    const QRectF bounds = outputPath.controlPointRect().adjusted(-margin, -margin, margin, margin);
    // The order matters: admit proves that there is a painter, which prepareRop2 then uses. A
    // raster operation that draws nothing has therefore still been charged and counted in the
    // bounds.
    if (!admit(bounds) || !prepareRop2(pen, brush)) {
        return false;
    }
    m_painter->setPen(pen);
    m_painter->setBrush(brush);
    m_painter->setBackground(m_dc.bkColor);
    m_painter->setBackgroundMode(m_dc.bkOpaque ? Qt::OpaqueMode : Qt::TransparentMode);
    m_painter->drawPath(outputPath);
    // Source-over is restored because other drawing, such as the opaque rectangle in drawText,
    // sets no mode of its own.
    m_painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    leaveOpaqueBackground();
    m_shapeNotes.shape(kind, outputPath, pen, brush, recordIndex(), exactBounds);
    return true;
}

void WmfPlayer::noteVertices(const QPolygonF &outputPoints) {
    if (!m_features) {
        return;
    }
    std::vector<QPointF> &vertices = m_features->vertices;
    // With room for 3 more points, a polygon of 5 adds its first 3; once the list is full the
    // clamp gives 0 and nothing is added.
    const qsizetype room = kMaxMetafileFeaturePoints - qsizetype(vertices.size());
    vertices.insert(vertices.end(), outputPoints.begin(),
                    outputPoints.begin() + std::clamp<qsizetype>(room, 0, outputPoints.size()));
}

void WmfPlayer::noteMarker(const QRectF &outputBounds) {
    // Only shapes small in both directions count as markers, and their centres stop being
    // collected at the limit.
    if (m_features && outputBounds.width() <= kMaxMarkerSide &&
        outputBounds.height() <= kMaxMarkerSide &&
        m_features->markerCentres.size() < size_t(kMaxMetafileFeaturePoints)) {
        m_features->markerCentres.push_back(outputBounds.center());
    }
}

void WmfPlayer::fillOutputArea(const QPainterPath &outputPath, const QBrush &brush,
                               int compositionMode, DrawnShape::Kind kind) {
    // The path's bounds are used without a margin, as there is no pen. Unlike in drawShape, admit
    // comes first, so an area with an empty brush still widens the drawn bounds and is charged.
    if (!admit(outputPath.controlPointRect()) || brush.style() == Qt::NoBrush) {
        return;
    }
    m_painter->setCompositionMode(compositionMode < 0 ? QPainter::CompositionMode_SourceOver
                                                      : QPainter::CompositionMode(compositionMode));
    m_painter->setBackground(m_dc.bkColor);
    m_painter->setBackgroundMode(m_dc.bkOpaque ? Qt::OpaqueMode : Qt::TransparentMode);
    m_painter->fillPath(outputPath, brush);
    m_painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    leaveOpaqueBackground();
    m_shapeNotes.shape(kind, outputPath, Qt::NoPen, brush, recordIndex());
}

void WmfPlayer::leaveOpaqueBackground() {
    // With an opaque background left set after a fill, Qt 6.4's raster engine takes every
    // later clip region as a path, rasterising it row by row (seconds on a tall picture).
    m_painter->setBackgroundMode(Qt::TransparentMode);
}

} // namespace picture::wmf

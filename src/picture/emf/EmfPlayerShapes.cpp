// SPDX-License-Identifier: GPL-3.0-or-later
// The player's shape and path records, and the pen, brush, raster operation, background and
// work limit every drawing goes through, with the features noted for snapping.
#include "picture/VectorMarkers.h"
#include "picture/emf/EmfConstants.h"
#include "picture/emf/EmfPlayer.h"
#include "picture/emf/EmfPlayerSupport.h"
#include "picture/emf/EmfRecord.h"
#include "picture/metafile/DrawnShapes.h"
#include "picture/metafile/Reader.h"

#include <QPainter>
#include <cmath>
#include <numeric>

namespace picture::emf {

// Turns shape and path records into outlines in output coordinates, and draws them at once or,
// between beginPath and endPath, gathers them in m_path for a later draw or clip record. Outlines
// go through drawShape, which makes the pen and brush, has the work paid for, sets the raster
// operation and notes the shape; pixels and regions go through fillRegion. readPoints fails the
// reader when the points do not fit the record or the budget, so its callers must ask r.ok()
// before using them. The note methods collect snapping points, up to a limit, when
// m_setup.features is set.
std::vector<QPointF> EmfPlayer::readPoints(metafile::Reader &r, bool sixteenBit, quint32 count) {
    std::vector<QPointF> points;
    // Widened before multiplying: 0x20000000 points of 8 bytes would wrap to 0 in 32 bits and pass
    // the check, and the reserve below would then ask for memory the record cannot justify.
    const qint64 bytes = qint64(count) * (sixteenBit ? 4 : 8);
    if (bytes > r.remaining() || !m_budget.spend(qint64(count) * EmfCost::kPoint)) {
        r.fail();
        return points;
    }
    points.reserve(count);
    for (quint32 i = 0; i < count; ++i) {
        points.emplace_back(sixteenBit ? r.readPointS() : r.readPointL());
    }
    return points;
}

// Inside a path the line only extends m_path from its last point. The current position moves on
// even if a full path or an unusable transform drops the line, so the next record starts where the
// file expects.
void EmfPlayer::lineTo(const QPointF &logical) {
    if (m_inPath) {
        if (pathTakes(1)) {
            m_path.lineTo(map(logical));
            m_pathVertices.push_back(map(logical));
        }
    } else if (transformUsable()) {
        QPainterPath path(map(m_dc.currentPosition));
        path.lineTo(map(logical));
        noteVertices({map(m_dc.currentPosition), map(logical)});
        drawShape(path, false, true, DrawnShape::Kind::Line);
    }
    m_dc.currentPosition = logical;
}

// [MS-EMF] 2.3.5 EMR_POLYLINE, EMR_POLYGON, EMR_POLYBEZIER, EMR_POLYBEZIERTO, EMR_POLYLINETO and
// their 16-bit forms
void EmfPlayer::polyRecord(const EmfRecord &record) {
    const quint32 t = record.type;
    const bool sixteenBit = t == EmrPolyline16 || t == EmrPolygon16 || t == EmrPolyBezier16 ||
                            t == EmrPolyBezierTo16 || t == EmrPolylineTo16;
    metafile::Reader r(record.params());
    r.readRectL(); // bounds
    const quint32 count = r.readUInt32();
    if (!r.ok()) {
        return;
    }
    const std::vector<QPointF> logical = readPoints(r, sixteenBit, count);
    if (!r.ok() || logical.empty() || !transformUsable()) {
        return;
    }
    std::vector<QPointF> points;
    points.reserve(logical.size());
    for (const QPointF &p : logical) {
        points.push_back(map(p));
    }
    const quint32 type = record.type;
    const bool bezier = type == EmrPolyBezier || type == EmrPolyBezier16 ||
                        type == EmrPolyBezierTo || type == EmrPolyBezierTo16;
    const bool fromCurrent = type == EmrPolylineTo || type == EmrPolylineTo16 ||
                             type == EmrPolyBezierTo || type == EmrPolyBezierTo16;
    const bool polygon = type == EmrPolygon || type == EmrPolygon16;

    QPainterPath path;
    size_t first = 0;
    if (fromCurrent) {
        // The -To forms start at the current position and keep all their points for lines or
        // curves; the others use up points[0] as the start, hence first = 1 below.
        path.moveTo(map(m_dc.currentPosition));
    } else {
        path.moveTo(points[0]);
        first = 1;
    }
    std::vector<QPointF> vertices;
    if (bezier) {
        // Each curve takes two control points and an end, and an incomplete last group is dropped:
        // a POLYBEZIER of 9 points draws 1 to 3 and 4 to 6 and leaves 7 and 8. Only the ends are
        // noted as vertices, because the curve need not pass through its controls.
        for (size_t i = first; i + 2 < points.size(); i += 3) {
            path.cubicTo(points[i], points[i + 1], points[i + 2]);
            vertices.push_back(points[i + 2]);
        }
        if (!fromCurrent) {
            vertices.insert(vertices.begin(), points[0]);
        }
    } else {
        for (size_t i = first; i < points.size(); ++i) {
            path.lineTo(points[i]);
        }
        vertices = points;
    }
    if (fromCurrent) {
        // Moved before the path limit is asked, so it advances even if the figure is refused. It
        // stays in logical units because each use maps it afresh.
        m_dc.currentPosition = logical.back();
    }
    if (polygon) {
        path.closeSubpath();
    }
    if (m_inPath) {
        if (!pathTakes(path.elementCount())) {
            return;
        }
        // Drawing records inside a path add to it: the -To forms continue the figure.
        if (fromCurrent) {
            QPainterPath tail = path;
            // connectPath turns the leading move into a line, so the figure stays in one piece and
            // can be closed as a whole; addPath would begin a new one.
            m_path.connectPath(tail);
        } else {
            m_path.addPath(path);
        }
        m_pathVertices.insert(m_pathVertices.end(), vertices.begin(), vertices.end());
        return;
    }
    // A single point makes no line by itself, but in a -To form it is the end of a line from the
    // current position.
    if (points.size() < 2 && !fromCurrent) {
        return;
    }
    path.setFillRule(m_dc.windingFill ? Qt::WindingFill : Qt::OddEvenFill);
    noteVertices(vertices);
    if (polygon) {
        noteMarker(path.boundingRect());
    }
    drawShape(path, polygon, true,
              bezier    ? DrawnShape::Kind::Path
              : polygon ? DrawnShape::Kind::Polygon
                        : DrawnShape::Kind::Polyline);
}

// [MS-EMF] 2.3.5 EMR_POLYPOLYLINE, EMR_POLYPOLYGON, EMR_POLYPOLYLINE16, EMR_POLYPOLYGON16
void EmfPlayer::polyPolyRecord(const EmfRecord &record) {
    const bool sixteenBit = record.type == EmrPolyPolyline16 || record.type == EmrPolyPolygon16;
    metafile::Reader r(record.params());
    r.readRectL();
    const quint32 polygons = r.readUInt32();
    const quint32 total = r.readUInt32();
    const std::optional<std::vector<quint32>> counts =
        r.ok() ? r.readCounts(polygons, 4) : std::nullopt;
    // The counts must add up to the total exactly: readPoints checks only the total against the
    // record, and the loop below indexes by the counts. Summing in 64 bits keeps large counts from
    // wrapping round to a matching total.
    if (!counts || std::accumulate(counts->begin(), counts->end(), qint64(0)) != total) {
        return;
    }
    const std::vector<QPointF> logical = readPoints(r, sixteenBit, total);
    if (!r.ok() || !transformUsable()) {
        return;
    }
    const bool polygon = record.type == EmrPolyPolygon || record.type == EmrPolyPolygon16;
    QPainterPath path;
    path.setFillRule(m_dc.windingFill ? Qt::WindingFill : Qt::OddEvenFill);
    std::vector<QPointF> vertices;
    vertices.reserve(logical.size());
    size_t at = 0;
    for (const quint32 count : *counts) {
        QPolygonF figure;
        for (quint32 i = 0; i < count; ++i) {
            figure.append(map(logical[at + i]));
            vertices.push_back(figure.back());
        }
        // Advanced before short figures are skipped, or the next one would begin with their
        // points: with counts 1 and 3, the second figure takes points 1 to 3.
        at += count;
        if (figure.size() < 2) {
            continue;
        }
        path.addPolygon(figure);
        if (polygon) {
            path.closeSubpath();
            noteMarker(figure.boundingRect());
        }
    }
    if (m_inPath) {
        if (pathTakes(path.elementCount())) {
            m_path.addPath(path);
            m_pathVertices.insert(m_pathVertices.end(), vertices.begin(), vertices.end());
        }
        return;
    }
    if (!path.isEmpty()) {
        noteVertices(vertices);
        drawShape(path, polygon, true,
                  polygon ? DrawnShape::Kind::Polygon : DrawnShape::Kind::Polyline);
    }
}

// [MS-EMF] 2.3.5 EMR_RECTANGLE, EMR_ELLIPSE, EMR_ROUNDRECT
void EmfPlayer::boxRecord(const EmfRecord &record) {
    metafile::Reader r(record.params());
    const metafile::RectL box = r.readRectL();
    QPoint corner;
    if (record.type == EmrRoundRect) {
        corner = r.readPointL();
    }
    if (!r.ok() || !transformUsable()) {
        return;
    }
    // The box in logical units, so a rotating world transform turns the shape with it.
    const QRectF logical =
        QRectF(QPointF(box.left, box.top), QPointF(box.right, box.bottom)).normalized();
    const BoxShape shape = record.type == EmrRectangle ? BoxShape::Rectangle
                           : record.type == EmrEllipse ? BoxShape::Ellipse
                                                       : BoxShape::RoundRect;
    // The record gives the full width and height of the corner ellipse, so half of each goes in:
    // 30 by 20 becomes 15 and 10. For the other shapes the corner stays at 0.
    QPainterPath path = mapPath(boxPath(shape, logical, std::abs(double(corner.x())) / 2,
                                        std::abs(double(corner.y())) / 2));
    if (m_inPath) {
        if (pathTakes(path.elementCount())) {
            m_path.addPath(path);
        }
        return;
    }
    const QPointF corners[] = {map(logical.topLeft()), map(logical.topRight()),
                               map(logical.bottomRight()), map(logical.bottomLeft())};
    if (record.type == EmrRectangle) {
        // Only a rectangle's outline reaches the corners of its box; an ellipse or a rounded
        // rectangle would offer snapping points away from the drawn line.
        noteVertices({corners[0], corners[1], corners[2], corners[3]});
    }
    if (m_setup.features) {
        const QRectF bounds = path.boundingRect();
        if (bounds.width() <= kMaxMarkerSide && bounds.height() <= kMaxMarkerSide &&
            m_setup.features->markerCentres.size() < size_t(kMaxMetafileFeaturePoints)) {
            // The centre maps exactly, whatever the transform.
            m_setup.features->markerCentres.push_back(map(logical.center()));
        }
    }
    const DrawnShape::Kind kind = record.type == EmrRectangle ? DrawnShape::Kind::Rectangle
                                  : record.type == EmrEllipse ? DrawnShape::Kind::Ellipse
                                                              : DrawnShape::Kind::Path;
    // Unturned, the shape's own box is the mapped one; turned, its outline's bounds.
    const QRectF exactBounds = m_transform.type() <= QTransform::TxScale
                                   ? QRectF(corners[0], corners[2]).normalized()
                                   : QRectF();
    drawShape(path, true, true, kind, exactBounds);
}

// [MS-EMF] 2.3.5 EMR_ARC, EMR_ARCTO, EMR_CHORD, EMR_PIE
void EmfPlayer::arcRecord(const EmfRecord &record) {
    metafile::Reader r(record.params());
    const metafile::RectL box = r.readRectL();
    const QPoint start = r.readPointL();
    const QPoint end = r.readPointL();
    if (!r.ok() || !transformUsable()) {
        return;
    }
    const QRectF rect =
        QRectF(QPointF(box.left, box.top), QPointF(box.right, box.bottom)).normalized();
    // A box without area has no ellipse to take angles on. Nothing is drawn, and ARCTO leaves the
    // current position where it was.
    if (rect.width() <= 0 || rect.height() <= 0) {
        return;
    }
    // Angles are taken in logical space, where the file measured them, counter-clockwise
    // unless the arc direction says otherwise (as seen in logical space with y down).
    const ArcKind kind = record.type == EmrPie     ? ArcKind::Pie
                         : record.type == EmrChord ? ArcKind::Chord
                                                   : ArcKind::Arc;
    // ARCTO draws a line from the current position to the arc's start first.
    const std::optional<QPointF> from =
        record.type == EmrArcTo ? std::optional(m_dc.currentPosition) : std::nullopt;
    const QPainterPath logical = arcPath(rect, start, end, kind, m_dc.arcClockwise, from);
    if (record.type == EmrArcTo) {
        // The arc is built in logical units, so its end can be taken as it is; only the copy for
        // drawing is mapped.
        m_dc.currentPosition = logical.currentPosition();
    }
    const QPainterPath path = mapPath(logical);
    if (m_inPath) {
        if (pathTakes(path.elementCount())) {
            if (record.type == EmrArcTo) {
                m_path.connectPath(path);
            } else {
                m_path.addPath(path);
            }
        }
        return;
    }
    drawShape(path, record.type == EmrChord || record.type == EmrPie, true, DrawnShape::Kind::Path);
}

// [MS-EMF] 2.3.5 EMR_ANGLEARC
void EmfPlayer::angleArc(const EmfRecord &record) {
    metafile::Reader r(record.params());
    const QPoint centre = r.readPointL();
    const quint32 radius = r.readUInt32();
    const float start = r.readFloat();
    const float sweep = r.readFloat();
    // An infinite angle would become NaN in std::fmod and spoil the outline, so it is refused
    // along with a radius beyond the signed 32-bit range.
    if (!r.ok() || !transformUsable() || !std::isfinite(start) || !std::isfinite(sweep) ||
        radius > 0x7FFFFFFF) {
        return;
    }
    const QRectF rect(centre.x() - double(radius), centre.y() - double(radius), 2.0 * radius,
                      2.0 * radius);
    QPainterPath logical(m_dc.currentPosition);
    QPainterPath arc;
    // Angles count counter-clockwise on the screen, that is with y pointing down.
    arc.arcMoveTo(rect, std::fmod(double(start), 360.0));
    // The helper path serves only to find where the arc begins, so that a line can lead there from
    // the current position.
    logical.lineTo(arc.currentPosition());
    // A sweep past a whole turn draws that circle again: once, then what is left over.
    const double turns =
        std::abs(double(sweep)) > 360.0
            ? std::copysign(360.0 + std::fmod(std::abs(double(sweep)), 360.0), double(sweep))
            : double(sweep);
    logical.arcTo(rect, std::fmod(double(start), 360.0), turns);
    m_dc.currentPosition = logical.currentPosition();
    const QPainterPath path = mapPath(logical);
    if (m_inPath) {
        if (pathTakes(path.elementCount())) {
            m_path.connectPath(path);
        }
        return;
    }
    drawShape(path, false, true, DrawnShape::Kind::Path);
}

// [MS-EMF] 2.3.5 EMR_LINETO
void EmfPlayer::lineToRecord(const EmfRecord &record) {
    metafile::Reader r(record.params());
    const QPoint to = r.readPointL();
    if (r.ok()) {
        lineTo(to);
    }
}

// [MS-EMF] 2.3.5 EMR_SETPIXELV
void EmfPlayer::setPixel(const EmfRecord &record) {
    metafile::Reader r(record.params());
    const QPoint at = r.readPointL();
    const quint32 color = r.readUInt32();
    if (r.ok() && transformUsable()) {
        const QPointF p = map(at);
        // A logical pixel covers a whole mapped unit, but at least one output pixel: 3 by 3 at a
        // scale of 3, still 1 by 1 at 0.25. Rounding down rather than towards zero puts -0.5 in
        // pixel -1, not 0.
        QRegion pixel(QRect(checkedInt(std::floor(p.x())), checkedInt(std::floor(p.y())),
                            std::max(1, checkedInt(lengthOf(QPointF(1, 0)))),
                            std::max(1, checkedInt(lengthOf(QPointF(0, 1))))));
        fillRegion(pixel, QBrush(colorRef(color)), -1, DrawnShape::Kind::Rectangle);
    }
}

// [MS-EMF] 2.3.10 EMR_BEGINPATH
void EmfPlayer::beginPath(const EmfRecord &) {
    m_inPath = true;
    // Cleared for each new path, or one overflow would refuse the elements of every path after it.
    m_pathFull = false;
    m_path = QPainterPath();
    m_pathVertices.clear();
    // A LINETO directly after BEGINPATH needs this start, since m_path does not otherwise know the
    // current position.
    m_path.moveTo(map(m_dc.currentPosition));
}

// Must be asked before anything is added to m_path. After one refusal the path takes nothing more
// until beginPath, even if a later figure would fit, so no figure is joined on across a gap.
bool EmfPlayer::pathTakes(qsizetype elements) {
    if (m_pathFull || elements > kMaxMetafilePathElements - m_path.elementCount()) {
        m_pathFull = true;
        return false;
    }
    return true;
}

// [MS-EMF] 2.3.10 EMR_ENDPATH
void EmfPlayer::endPath(const EmfRecord &) {
    // The gathered path is kept, because the records that fill, stroke or clip with it come after
    // the end.
    m_inPath = false;
}

// [MS-EMF] 2.3.10 EMR_ABORTPATH
void EmfPlayer::abortPath(const EmfRecord &) {
    m_inPath = false;
    m_path = QPainterPath();
    m_pathVertices.clear();
}

// [MS-EMF] 2.3.10 EMR_CLOSEFIGURE
void EmfPlayer::closeFigure(const EmfRecord &) {
    if (m_inPath) {
        m_path.closeSubpath();
    }
}

// [MS-EMF] 2.3.5 EMR_FILLPATH, EMR_STROKEPATH, EMR_STROKEANDFILLPATH
void EmfPlayer::drawPath(const EmfRecord &record) {
    if (m_inPath) {
        return;
    }
    // The fill rule in force when the path is drawn counts, not the one in force while it was
    // gathered.
    m_path.setFillRule(m_dc.windingFill ? Qt::WindingFill : Qt::OddEvenFill);
    noteVertices(m_pathVertices);
    if (record.type != EmrStrokePath) {
        noteClosedFigures(m_path);
    }
    drawShape(m_path, record.type != EmrStrokePath, record.type != EmrFillPath,
              DrawnShape::Kind::Path);
    // The path is used up even if drawShape painted nothing, so a second fill or stroke record
    // finds it empty.
    m_path = QPainterPath();
    m_pathVertices.clear();
}

// Decides whether a drawing goes ahead and takes its price. Bounds off the canvas are refused free
// of charge; otherwise a clip set-up still owed is paid first, then the visible area, or extraCost
// if that is given and smaller. A visible 100 by 50 pixels costs 5001, but a thin stroke across it
// that paints 200 costs 200. On false the caller must not paint.
bool EmfPlayer::admit(const QRectF &bounds, qint64 extraCost) {
    if (!isFiniteRect(bounds)) {
        return false;
    }
    const QRectF visible = bounds.intersected(QRectF(m_setup.canvas));
    if (visible.isEmpty()) {
        return false;
    }
    if (m_clipSetUpPending) {
        if (!m_budget.spend(clipSetUpCost())) {
            return false;
        }
        m_clipSetUpPending = false;
    }
    const qint64 area = qint64(visible.width() * visible.height()) + 1;
    if (!m_budget.spend(std::min(area, extraCost > 0 ? extraCost : area))) {
        return false;
    }
    m_drewSomething = true;
    return true;
}

QPen EmfPlayer::outputPen() const {
    const metafile::Pen &logical = m_dc.pen;
    if (!logical.visible || (logical.style & PenStyleMask) == PenNull) {
        return Qt::NoPen;
    }
    QPen pen(logical.color);
    // The width follows the scale along the logical x axis alone: 4 units at a scale of 2 give 8.
    // To Qt a width of 0 means one pixel under any transform, which is where cosmetic pens end up.
    const double width = logical.cosmetic ? 0 : logical.width * lengthOf(QPointF(1, 0));
    // Windows draws a pen thinner than an output pixel one pixel wide.
    pen.setWidthF(width <= 1.0 ? 0.0 : std::min(width, kMaxPenWidth));
    applyPenStyle(pen, logical.style);
    const quint32 style = logical.style & PenStyleMask;
    if (style == PenUserStyle && !logical.dashes.empty() && pen.widthF() > 0) {
        QVector<qreal> pattern;
        for (const double dash : logical.dashes) {
            // Qt measures dashes in pen widths, so a dash of 30 on a pen 10 wide becomes 3. The
            // divisor is kept at 1 or more for pens of width 0, and the clamp keeps out dashes of
            // no length.
            pattern.append(std::clamp(dash / std::max(logical.width, 1.0), 0.01, 1.0e4));
        }
        if (pattern.size() % 2 != 0) {
            // Qt expects dashes and gaps in pairs, so an odd list repeats its last entry: 3, 1, 2
            // becomes 3, 1, 2, 2.
            pattern.append(pattern.back());
        }
        pen.setDashPattern(pattern);
    }
    return pen;
}

QBrush EmfPlayer::outputBrush(const metafile::Brush &brush) const {
    // The pattern scales with the picture, so it looks the same at every zoom.
    return metafile::qtBrush(brush, m_dc.bkColor, m_dc.textColor,
                             QPointF(m_dc.referenceToOutput.m11(), m_dc.referenceToOutput.m22()));
}

// Applies the binary raster operation of the device context; false when nothing is drawn.
bool EmfPlayer::prepareRop2(QPen &pen, QBrush &brush) {
    const std::optional<QPainter::CompositionMode> mode = rop2Composition(m_dc.rop2, pen, brush);
    if (!mode) {
        return false;
    }
    m_painter.setCompositionMode(*mode);
    return true;
}

// The background colour shows only through hatches and the gaps of styled pens; Qt's opaque
// mode is slow everywhere, so it is set only then.
bool EmfPlayer::needsBackground(const QPen &pen, const QBrush &brush) const {
    // Relies on the order of Qt::BrushStyle, where the dense and hatched styles form one run, with
    // solid fills before it and gradients and textures after.
    const bool hatched =
        brush.style() >= Qt::Dense1Pattern && brush.style() <= Qt::DiagCrossPattern;
    const bool styled = pen.style() != Qt::NoPen && pen.style() != Qt::SolidLine;
    return m_dc.bkOpaque && (hatched || styled);
}

bool EmfPlayer::payForBackground(const QRectF &bounds, const QPen &pen, const QBrush &brush) {
    if (!needsBackground(pen, brush)) {
        return true;
    }
    const QRectF visible = bounds.intersected(QRectF(m_setup.canvas));
    // Comes on top of what admit took: opaque mode is charged over the whole visible box, even for
    // a stroke that was charged only by its length.
    return m_budget.spend(qint64(visible.width() * visible.height()) *
                          EmfCost::kOpaqueBackgroundPixelCost);
}

// The order of the checks matters. Refusals that cost nothing come first, then the charges for
// points, filling and area; prepareRop2 is last because it already changes the painter's mode, and
// a check failing after it would leave that mode set. A shape that cannot be paid for is dropped
// whole.
void EmfPlayer::drawShape(const QPainterPath &path, bool fill, bool stroke, DrawnShape::Kind kind,
                          const QRectF &exactBounds) {
    QPen pen = stroke ? outputPen() : QPen(Qt::NoPen);
    QBrush brush = fill ? outputBrush(m_dc.brush) : QBrush(Qt::NoBrush);
    if (pen.style() == Qt::NoPen && brush.style() == Qt::NoBrush) {
        return;
    }
    if (path.isEmpty() || !m_budget.spend(qint64(path.elementCount()) * EmfCost::kPoint)) {
        return;
    }
    if (brush.style() != Qt::NoBrush) {
        const QRectF canvas(m_setup.canvas);
        const QRectF box = path.controlPointRect();
        const double top = std::max(box.top(), canvas.top());
        const double bottom = std::min(box.bottom(), canvas.bottom() + 1);
        const double rows = fillEdgeRows(path, top, bottom);
        // Estimates how many edges a row of the fill crosses: 4000 edge rows over a height of 100
        // make 40, and the cost becomes 4000 * 40 = 160000 times kFillEdgeRow. Dense zigzags thus
        // cost far more than plain boxes of the same size. The floors of 1.0 also cover an outline
        // off the canvas, where bottom lies above top.
        const double crossedPerRow = std::max(1.0, rows / std::max(1.0, bottom - top));
        const double cost = std::min(rows * crossedPerRow * EmfCost::kFillEdgeRow, 1.0e15);
        if (!m_budget.spend(qint64(cost))) {
            return;
        }
    }
    const double penWidth = std::max(pen.widthF(), 1.0);
    // Half the pen lies on each side of the outline, so a pen 10 wide widens the bounds by 6. The
    // margin also gives a level or upright line a box with some area, which admit would otherwise
    // refuse as empty.
    const double margin = pen.style() == Qt::NoPen ? 1.0 : penWidth / 2 + 1.0;
    const QRectF bounds = path.controlPointRect().adjusted(-margin, -margin, margin, margin);
    // A stroke paints along its length, not its whole box.
    qint64 strokeCost = 0;
    if (brush.style() == Qt::NoBrush) {
        // Only an unfilled shape gets a stroke cost; for a filled one it stays 0, which makes
        // admit charge the visible area. The cap below keeps the value within range for qint64.
        const double painted = controlLength(path) * penWidth + 1;
        strokeCost = qint64(std::min(painted, 1.0e15));
    }
    if (!admit(bounds, strokeCost) || !payForBackground(bounds, pen, brush) ||
        !prepareRop2(pen, brush)) {
        return;
    }
    m_painter.setPen(pen);
    m_painter.setBrush(brush);
    m_painter.setBackground(m_dc.bkColor);
    m_painter.setBackgroundMode(needsBackground(pen, brush) ? Qt::OpaqueMode : Qt::TransparentMode);
    m_painter.drawPath(path);
    m_painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    m_shapeNotes.shape(kind, path, pen, brush, recordIndex(), exactBounds);
}

// compositionMode is an int so that -1 can mean plain SourceOver; other values are QPainter modes,
// such as the inversion used by INVERTRGN.
void EmfPlayer::fillRegion(const QRegion &region, const QBrush &brush, int compositionMode,
                           DrawnShape::Kind kind) {
    if (brush.style() == Qt::NoBrush || region.isEmpty() ||
        !m_budget.spend(qint64(region.rectCount()) * EmfCost::kRegionRect) ||
        !admit(region.boundingRect()) ||
        !payForBackground(region.boundingRect(), QPen(Qt::NoPen), brush)) {
        return;
    }
    // Each rectangle is filled on its own: a region is never handed to the painter whole.
    m_painter.setCompositionMode(compositionMode < 0 ? QPainter::CompositionMode_SourceOver
                                                     : QPainter::CompositionMode(compositionMode));
    m_painter.setBackground(m_dc.bkColor);
    m_painter.setBackgroundMode(needsBackground(QPen(Qt::NoPen), brush) ? Qt::OpaqueMode
                                                                        : Qt::TransparentMode);
    qint64 area = 0;
    for (const QRect &rect : region) {
        area += qint64(rect.width()) * rect.height();
    }
    // The rectangles' own areas are charged in addition to the bounding box that admit took. The
    // painter's mode is already set here, so a refusal has to put it back.
    if (!m_budget.spend(area)) {
        m_painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        return;
    }
    for (const QRect &rect : region) {
        m_painter.fillRect(rect, brush);
    }
    m_painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // A rectangle makes five path elements, a move and four lines, so 100 of them need room for
    // 500. Without that room the region is still drawn, just not noted.
    if (m_shapeNotes.hasRoom(qsizetype(region.rectCount()) * 5)) {
        QPainterPath drawn;
        drawn.addRegion(region);
        m_shapeNotes.shape(kind, drawn, Qt::NoPen, brush, recordIndex());
    }
}

void EmfPlayer::noteVertices(const std::vector<QPointF> &points) {
    VectorFeatures *features = m_setup.features;
    if (!features) {
        return;
    }
    for (const QPointF &p : points) {
        if (features->vertices.size() >= size_t(kMaxMetafileFeaturePoints)) {
            return;
        }
        features->vertices.push_back(p);
    }
}

// Being small is all that makes a box a marker here. One that is too large, or comes after the
// list is full, is passed over, and its drawing is not affected.
void EmfPlayer::noteMarker(const QRectF &bounds) {
    VectorFeatures *features = m_setup.features;
    if (features && bounds.width() <= kMaxMarkerSide && bounds.height() <= kMaxMarkerSide &&
        features->markerCentres.size() < size_t(kMaxMetafileFeaturePoints)) {
        features->markerCentres.push_back(bounds.center());
    }
}

void EmfPlayer::noteClosedFigures(const QPainterPath &path) {
    if (!m_setup.features) {
        return;
    }
    // Each figure of a filled path that is small enough is a marker: its control points'
    // box, whose centre is exact for the symmetric shapes markers are.
    QPointF low;
    QPointF high;
    int points = 0;
    // Closes off the figure gathered so far, at each new move and once more after the loop, as no
    // move follows the last figure. A lone move or a single line has at most 2 points and is no
    // marker.
    const auto flush = [&] {
        if (points > 2) {
            noteMarker(QRectF(low, high));
        }
    };
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element &e = path.elementAt(i);
        const QPointF p(e.x, e.y);
        if (e.type == QPainterPath::MoveToElement) {
            flush();
            low = high = p;
            points = 1;
        } else {
            low = QPointF(std::min(low.x(), p.x()), std::min(low.y(), p.y()));
            high = QPointF(std::max(high.x(), p.x()), std::max(high.y(), p.y()));
            ++points;
        }
    }
    flush();
}

} // namespace picture::emf

// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/emf/EmfPlayer.h"

#include "picture/MetafileRules.h"
#include "picture/VectorMarkers.h"
#include "picture/emf/EmfConstants.h"
#include "picture/emf/EmfRecord.h"
#include "picture/emf/EmfRegion.h"
#include "picture/metafile/Dib.h"
#include "picture/metafile/DrawnShapes.h"
#include "picture/metafile/Reader.h"
#include "picture/metafile/Text.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QtMath>
#include <algorithm>
#include <array>
#include <cmath>

namespace picture::emf {

namespace {

constexpr quint32 kRgnAnd = 1;
constexpr quint32 kRgnOr = 2;
constexpr quint32 kRgnXor = 3;
constexpr quint32 kRgnDiff = 4;
constexpr quint32 kRgnCopy = 5;
constexpr double kMaxPenWidth = 32767; // the widest pen Qt takes
constexpr double kMaxTransformElement = 1.0e9;
constexpr quint32 kMaxTextChars = 1 << 16;
constexpr std::size_t kMaxFonts = 256;
constexpr int kMaxUserDashes = 16;
const QColor kPatternFallback(128, 128, 128);

// An integer from a float the file controls, or the fallback when it is not a number.
int checkedInt(double value, int fallback = 0) {
    if (!std::isfinite(value)) {
        return fallback;
    }
    return int(std::lround(std::clamp(value, -kMaxMetafileCoordinate, kMaxMetafileCoordinate)));
}

bool usableTransform(const QTransform &t) {
    const std::array elements{t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy()};
    for (const double e : elements) {
        if (!std::isfinite(e) || std::abs(e) > kMaxTransformElement) {
            return false;
        }
    }
    const double det = t.m11() * t.m22() - t.m12() * t.m21();
    return std::isfinite(det) && det != 0;
}

// A source rectangle within a bitmap, or an empty one for coordinates no bitmap has.
QRect bitmapRect(qint64 x, qint64 y, qint64 width, qint64 height) {
    constexpr qint64 kLimit = qint64(1) << 24;
    const auto inRange = [](qint64 v) { return v > -kLimit && v < kLimit; };
    if (!inRange(x) || !inRange(y) || width <= 0 || height <= 0 || width >= kLimit ||
        height >= kLimit) {
        return {};
    }
    return QRect(int(x), int(y), int(width), int(height));
}

// A path's length along its control points, an upper bound for what stroking it paints.
double controlLength(const QPainterPath &path) {
    double length = 0;
    for (int i = 1; i < path.elementCount(); ++i) {
        const QPainterPath::Element &e = path.elementAt(i);
        if (e.type != QPainterPath::MoveToElement) {
            const QPainterPath::Element &p = path.elementAt(i - 1);
            length += std::hypot(e.x - p.x, e.y - p.y);
        }
    }
    return length;
}

} // namespace

EmfPlayer::EmfPlayer(QByteArrayView file, const EmfPlaySetup &setup, QPainter &painter)
    : m_file(file), m_setup(setup), m_painter(painter), m_budget(setup.stop) {
    m_dc.font.height = -12;
    updateTransform();
}

void EmfPlayer::play() {
    // The painter is the player's own and is never saved: Qt sets a clip up far more slowly
    // in a saved state.
    m_painter.setRenderHint(QPainter::Antialiasing, false);
    m_painter.setRenderHint(QPainter::TextAntialiasing, true);
    // Windows stretches bitmaps in metafiles without smoothing.
    m_painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    applyClip();
    EmfRecordWalker walker(m_file, m_setup.firstRecord);
    while (!m_budget.exhausted() && !m_budget.stopped()) {
        if ((m_setup.recordLimit >= 0 && m_recordsPlayed >= m_setup.recordLimit) ||
            m_recordsPlayed >= kMaxMetafileRecords) {
            break;
        }
        const std::optional<EmfRecord> record = walker.next();
        if (!record) {
            // What was drawn before a broken record stays: files cut off by their writer are
            // common, and the loader refuses files shorter than their header says.
            m_broken = walker.broken();
            break;
        }
        if (!m_budget.spend(kMetafileRecordCost)) {
            break;
        }
        ++m_recordsPlayed;
        playRecord(*record);
    }
}

void EmfPlayer::playRecord(const EmfRecord &record) {
    metafile::Reader r(record.params());
    switch (record.type) {
    case EmrSaveDc:
        if (m_saved.size() < size_t(kMaxMetafileSaveDepth)) {
            m_saved.push_back(m_dc);
        } else {
            ++m_unsavedDepth;
        }
        break;
    case EmrRestoreDc: {
        const qint32 which = r.readInt32();
        if (r.ok()) {
            restoreDc(which);
        }
        break;
    }
    case EmrCreatePen:
        createPen(r);
        break;
    case EmrExtCreatePen:
        extCreatePen(record);
        break;
    case EmrCreateBrushIndirect:
        createBrush(r);
        break;
    case EmrCreateMonoBrush:
    case EmrCreateDibPatternBrushPt:
        createPatternBrush(record, record.type == EmrCreateMonoBrush);
        break;
    case EmrExtCreateFontIndirectW:
        createFont(r);
        break;
    case EmrCreatePalette: {
        const quint32 index = r.readUInt32();
        if (r.ok()) {
            m_objects.insert(index, EmfPlaceholder{});
        }
        break;
    }
    case EmrSelectObject: {
        const quint32 index = r.readUInt32();
        if (r.ok()) {
            selectObject(index);
        }
        break;
    }
    case EmrDeleteObject: {
        const quint32 index = r.readUInt32();
        if (r.ok()) {
            m_objects.remove(index);
        }
        break;
    }
    case EmrSetTextColor:
    case EmrSetBkColor: {
        const quint32 value = r.readUInt32();
        if (r.ok()) {
            (record.type == EmrSetTextColor ? m_dc.textColor : m_dc.bkColor) = colorRef(value);
        }
        break;
    }
    case EmrSetBkMode:
    case EmrSetPolyFillMode:
    case EmrSetTextAlign:
    case EmrSetRop2:
    case EmrSetArcDirection:
    case EmrSetMapMode: {
        const quint32 value = r.readUInt32();
        if (!r.ok()) {
            break;
        }
        switch (record.type) {
        case EmrSetBkMode:
            m_dc.bkOpaque = value == 2;
            break;
        case EmrSetPolyFillMode:
            m_dc.windingFill = value == 2;
            break;
        case EmrSetTextAlign:
            m_dc.textAlign = value;
            break;
        case EmrSetRop2:
            m_dc.rop2 = value;
            break;
        case EmrSetArcDirection:
            m_dc.arcClockwise = value == 2;
            break;
        default:
            if (value >= MapText && value <= MapAnisotropic) {
                m_dc.mapMode = value;
                updateTransform();
            }
            break;
        }
        break;
    }
    case EmrSetWindowExtEx:
    case EmrSetViewportExtEx: {
        const QPoint ext = r.readPointL();
        if (r.ok() && ext.x() != 0 && ext.y() != 0) {
            (record.type == EmrSetWindowExtEx ? m_dc.windowExt : m_dc.viewportExt) =
                QSizeF(ext.x(), ext.y());
            updateTransform();
        }
        break;
    }
    case EmrSetWindowOrgEx:
    case EmrSetViewportOrgEx: {
        const QPoint origin = r.readPointL();
        if (r.ok()) {
            (record.type == EmrSetWindowOrgEx ? m_dc.windowOrg : m_dc.viewportOrg) = origin;
            updateTransform();
        }
        break;
    }
    case EmrScaleWindowExtEx:
    case EmrScaleViewportExtEx: {
        const qint32 xNum = r.readInt32();
        const qint32 xDenom = r.readInt32();
        const qint32 yNum = r.readInt32();
        const qint32 yDenom = r.readInt32();
        if (!r.ok() || xNum == 0 || xDenom == 0 || yNum == 0 || yDenom == 0) {
            break;
        }
        QSizeF &ext = record.type == EmrScaleWindowExtEx ? m_dc.windowExt : m_dc.viewportExt;
        const QSizeF scaled(ext.width() * xNum / xDenom, ext.height() * yNum / yDenom);
        // Extents stay within what a record could set, so scales stay finite.
        const auto fits = [](double v) { return std::abs(v) >= 1 && std::abs(v) <= 2147483647.0; };
        if (fits(scaled.width()) && fits(scaled.height())) {
            ext = scaled;
            updateTransform();
        }
        break;
    }
    case EmrSetWorldTransform:
    case EmrModifyWorldTransform:
        setWorldTransform(r, record.type == EmrModifyWorldTransform);
        break;
    case EmrMoveToEx: {
        const QPoint to = r.readPointL();
        if (r.ok()) {
            m_dc.currentPosition = to;
            if (m_inPath) {
                m_path.moveTo(map(to));
                m_pathVertices.push_back(map(to));
            }
        }
        break;
    }
    case EmrLineTo: {
        const QPoint to = r.readPointL();
        if (r.ok()) {
            lineTo(to);
        }
        break;
    }
    case EmrPolyline:
    case EmrPolygon:
    case EmrPolyBezier:
    case EmrPolyBezierTo:
    case EmrPolylineTo:
        polyRecord(record, false);
        break;
    case EmrPolyline16:
    case EmrPolygon16:
    case EmrPolyBezier16:
    case EmrPolyBezierTo16:
    case EmrPolylineTo16:
        polyRecord(record, true);
        break;
    case EmrPolyPolyline:
    case EmrPolyPolygon:
        polyPolyRecord(record, false);
        break;
    case EmrPolyPolyline16:
    case EmrPolyPolygon16:
        polyPolyRecord(record, true);
        break;
    case EmrRectangle:
    case EmrEllipse:
    case EmrRoundRect:
        boxRecord(record);
        break;
    case EmrArc:
    case EmrArcTo:
    case EmrChord:
    case EmrPie:
        arcRecord(record);
        break;
    case EmrAngleArc:
        angleArc(r);
        break;
    case EmrSetPixelV: {
        const QPoint at = r.readPointL();
        const quint32 color = r.readUInt32();
        if (r.ok() && transformUsable()) {
            const QPointF p = map(at);
            QRegion pixel(QRect(checkedInt(std::floor(p.x())), checkedInt(std::floor(p.y())),
                                std::max(1, checkedInt(lengthOf(QPointF(1, 0)))),
                                std::max(1, checkedInt(lengthOf(QPointF(0, 1))))));
            fillRegion(pixel, QBrush(colorRef(color)), -1, DrawnShape::Kind::Rectangle);
        }
        break;
    }
    case EmrBeginPath:
        m_inPath = true;
        m_path = QPainterPath();
        m_pathVertices.clear();
        m_path.moveTo(map(m_dc.currentPosition));
        break;
    case EmrEndPath:
        m_inPath = false;
        break;
    case EmrAbortPath:
        m_inPath = false;
        m_path = QPainterPath();
        m_pathVertices.clear();
        break;
    case EmrCloseFigure:
        if (m_inPath) {
            m_path.closeSubpath();
        }
        break;
    case EmrFillPath:
    case EmrStrokePath:
    case EmrStrokeAndFillPath:
        if (!m_inPath) {
            m_path.setFillRule(m_dc.windingFill ? Qt::WindingFill : Qt::OddEvenFill);
            noteVertices(m_pathVertices);
            if (record.type != EmrStrokePath) {
                noteClosedFigures(m_path);
            }
            drawShape(m_path, record.type != EmrStrokePath, record.type != EmrFillPath,
                      DrawnShape::Kind::Path);
            m_path = QPainterPath();
            m_pathVertices.clear();
        }
        break;
    case EmrFlattenPath:
    case EmrWidenPath:
        break;
    case EmrSelectClipPath: {
        const quint32 mode = r.readUInt32();
        if (r.ok() && !m_inPath) {
            clipPathRecord(mode);
        }
        break;
    }
    case EmrExtTextOutA:
    case EmrExtTextOutW:
        extTextOut(record, record.type == EmrExtTextOutW);
        break;
    case EmrIntersectClipRect:
    case EmrExcludeClipRect: {
        const metafile::RectL box = r.readRectL();
        if (!r.ok() || !transformUsable()) {
            break;
        }
        const QRectF logical(QPointF(box.left, box.top), QPointF(box.right, box.bottom));
        const QRect rect = toPixelRect(logical.normalized(), m_transform, m_setup.canvas);
        combineClip(QRegion(rect), record.type == EmrIntersectClipRect ? kRgnAnd : kRgnDiff);
        break;
    }
    case EmrOffsetClipRgn: {
        const QPoint offset = r.readPointL();
        if (!r.ok() || !transformUsable()) {
            break;
        }
        const QPointF shift = m_transform.map(QPointF(offset)) - m_transform.map(QPointF(0, 0));
        if (m_dc.clipRegion) {
            const QPoint pixels(checkedInt(shift.x()), checkedInt(shift.y()));
            m_dc.clipRegion = m_dc.clipRegion->translated(pixels).intersected(m_setup.canvas);
        }
        if (m_dc.clipPath) {
            m_dc.clipPath->translate(clampCoordinate(shift.x()), clampCoordinate(shift.y()));
        }
        applyClip();
        break;
    }
    case EmrSetMetaRgn:
        m_dc.clipRegion.reset();
        m_dc.clipPath.reset();
        applyClip();
        break;
    case EmrExtSelectClipRgn: {
        const quint32 size = r.readUInt32();
        const quint32 mode = r.readUInt32();
        if (!r.ok()) {
            break;
        }
        if (mode == kRgnCopy && size == 0) {
            m_dc.clipRegion.reset();
            m_dc.clipPath.reset();
            applyClip();
            break;
        }
        // A clip region is in the reference device's pixels, outside the logical mapping.
        if (const std::optional<QRegion> region =
                regionFromData(record.part(16, size), m_setup.deviceToOutput)) {
            combineClip(*region, mode);
        }
        break;
    }
    case EmrFillRgn:
    case EmrFrameRgn:
    case EmrInvertRgn:
    case EmrPaintRgn:
        regionRecord(record);
        break;
    case EmrBitBlt:
    case EmrStretchBlt:
    case EmrAlphaBlend:
        blit(record);
        break;
    case EmrStretchDiBits:
    case EmrSetDiBitsToDevice:
        stretchDiBits(record);
        break;
    default:
        // Comments (EMF+ records among them: a dual file's EMF records draw the same picture),
        // palettes, and records without a visible effect here are skipped.
        break;
    }
}

// --- Mapping ---------------------------------------------------------------------------------

QTransform EmfPlayer::pageTransform() const {
    double sx = 1;
    double sy = 1;
    const QPointF perMm = m_setup.devicePixelsPerMm;
    switch (m_dc.mapMode) {
    case MapLoMetric:
        sx = perMm.x() / 10;
        sy = -perMm.y() / 10;
        break;
    case MapHiMetric:
        sx = perMm.x() / 100;
        sy = -perMm.y() / 100;
        break;
    case MapLoEnglish:
        sx = perMm.x() * 0.254;
        sy = -perMm.y() * 0.254;
        break;
    case MapHiEnglish:
        sx = perMm.x() * 0.0254;
        sy = -perMm.y() * 0.0254;
        break;
    case MapTwips:
        sx = perMm.x() * 25.4 / 1440;
        sy = -perMm.y() * 25.4 / 1440;
        break;
    case MapIsotropic:
    case MapAnisotropic:
        sx = m_dc.viewportExt.width() / m_dc.windowExt.width();
        sy = m_dc.viewportExt.height() / m_dc.windowExt.height();
        if (m_dc.mapMode == MapIsotropic) {
            // Isotropic mapping keeps units square by shrinking the larger extent.
            const double unit = std::min(std::abs(sx), std::abs(sy));
            sx = std::copysign(unit, sx);
            sy = std::copysign(unit, sy);
        }
        break;
    default:
        break;
    }
    return QTransform::fromTranslate(-m_dc.windowOrg.x(), -m_dc.windowOrg.y()) *
           QTransform::fromScale(sx, sy) *
           QTransform::fromTranslate(m_dc.viewportOrg.x(), m_dc.viewportOrg.y());
}

void EmfPlayer::updateTransform() {
    m_transform = m_dc.world * pageTransform() * m_setup.deviceToOutput;
    m_transformValid = usableTransform(m_transform);
}

QPointF EmfPlayer::map(const QPointF &logical) const {
    const QPointF p = m_transform.map(logical);
    return {clampCoordinate(p.x()), clampCoordinate(p.y())};
}

QPainterPath EmfPlayer::mapPath(const QPainterPath &logical) const {
    QPainterPath path = m_transform.map(logical);
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element &e = path.elementAt(i);
        path.setElementPositionAt(i, clampCoordinate(e.x), clampCoordinate(e.y));
    }
    return path;
}

double EmfPlayer::lengthOf(const QPointF &v) const {
    const QPointF d = m_transform.map(v) - m_transform.map(QPointF(0, 0));
    const double length = std::hypot(d.x(), d.y());
    return std::isfinite(length) ? std::min(length, kMaxMetafileCoordinate) : 0;
}

void EmfPlayer::setWorldTransform(metafile::Reader &r, bool modify) {
    const float m11 = r.readFloat();
    const float m12 = r.readFloat();
    const float m21 = r.readFloat();
    const float m22 = r.readFloat();
    const float dx = r.readFloat();
    const float dy = r.readFloat();
    const quint32 mode = modify ? r.readUInt32() : 4;
    if (!r.ok()) {
        return;
    }
    const QTransform given(m11, m12, m21, m22, dx, dy);
    QTransform world = m_dc.world;
    switch (mode) {
    case 1: // MWT_IDENTITY
        world = QTransform();
        break;
    case 2: // MWT_LEFTMULTIPLY: the given transform applies first
        world = given * m_dc.world;
        break;
    case 3: // MWT_RIGHTMULTIPLY
        world = m_dc.world * given;
        break;
    case 4: // MWT_SET
        world = given;
        break;
    default:
        return;
    }
    if (mode != 1 && !usableTransform(world)) {
        return;
    }
    m_dc.world = world;
    updateTransform();
}

// --- Shapes ----------------------------------------------------------------------------------

std::vector<QPointF> EmfPlayer::readPoints(metafile::Reader &r, bool sixteenBit, quint32 count) {
    std::vector<QPointF> points;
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

void EmfPlayer::lineTo(const QPointF &logical) {
    if (m_inPath) {
        m_path.lineTo(map(logical));
        m_pathVertices.push_back(map(logical));
    } else if (transformUsable()) {
        QPainterPath path(map(m_dc.currentPosition));
        path.lineTo(map(logical));
        noteVertices({map(m_dc.currentPosition), map(logical)});
        drawShape(path, false, true, DrawnShape::Kind::Line);
    }
    m_dc.currentPosition = logical;
}

void EmfPlayer::polyRecord(const EmfRecord &record, bool sixteenBit) {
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
        path.moveTo(map(m_dc.currentPosition));
    } else {
        path.moveTo(points[0]);
        first = 1;
    }
    std::vector<QPointF> vertices;
    if (bezier) {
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
        m_dc.currentPosition = logical.back();
    }
    if (polygon) {
        path.closeSubpath();
    }
    if (m_inPath) {
        // Drawing records inside a path add to it: the -To forms continue the figure.
        if (fromCurrent) {
            QPainterPath tail = path;
            m_path.connectPath(tail);
        } else {
            m_path.addPath(path);
        }
        m_pathVertices.insert(m_pathVertices.end(), vertices.begin(), vertices.end());
        return;
    }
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

void EmfPlayer::polyPolyRecord(const EmfRecord &record, bool sixteenBit) {
    metafile::Reader r(record.params());
    r.readRectL();
    const quint32 polygons = r.readUInt32();
    const quint32 total = r.readUInt32();
    if (!r.ok() || qint64(polygons) * 4 > r.remaining()) {
        return;
    }
    std::vector<quint32> counts;
    counts.reserve(polygons);
    qint64 sum = 0;
    for (quint32 i = 0; i < polygons; ++i) {
        counts.push_back(r.readUInt32());
        sum += counts.back();
    }
    if (sum != total) {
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
    for (const quint32 count : counts) {
        QPolygonF figure;
        for (quint32 i = 0; i < count; ++i) {
            figure.append(map(logical[at + i]));
            vertices.push_back(figure.back());
        }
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
        m_path.addPath(path);
        m_pathVertices.insert(m_pathVertices.end(), vertices.begin(), vertices.end());
        return;
    }
    if (!path.isEmpty()) {
        noteVertices(vertices);
        drawShape(path, polygon, true,
                  polygon ? DrawnShape::Kind::Polygon : DrawnShape::Kind::Polyline);
    }
}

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
    QPainterPath shape;
    if (record.type == EmrRectangle) {
        shape.addRect(logical);
    } else if (record.type == EmrEllipse) {
        shape.addEllipse(logical);
    } else {
        shape.addRoundedRect(logical, std::abs(double(corner.x())) / 2,
                             std::abs(double(corner.y())) / 2);
    }
    QPainterPath path = mapPath(shape);
    if (m_inPath) {
        m_path.addPath(path);
        return;
    }
    const QPointF corners[] = {map(logical.topLeft()), map(logical.topRight()),
                               map(logical.bottomRight()), map(logical.bottomLeft())};
    if (record.type == EmrRectangle) {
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
        m_dc.currentPosition = logical.currentPosition();
    }
    const QPainterPath path = mapPath(logical);
    if (m_inPath) {
        if (record.type == EmrArcTo) {
            m_path.connectPath(path);
        } else {
            m_path.addPath(path);
        }
        return;
    }
    drawShape(path, record.type == EmrChord || record.type == EmrPie, true, DrawnShape::Kind::Path);
}

void EmfPlayer::angleArc(metafile::Reader &r) {
    const QPoint centre = r.readPointL();
    const quint32 radius = r.readUInt32();
    const float start = r.readFloat();
    const float sweep = r.readFloat();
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
    logical.lineTo(arc.currentPosition());
    logical.arcTo(rect, std::fmod(double(start), 360.0),
                  std::clamp(double(sweep), -3600.0, 3600.0));
    m_dc.currentPosition = logical.currentPosition();
    const QPainterPath path = mapPath(logical);
    if (m_inPath) {
        m_path.connectPath(path);
        return;
    }
    drawShape(path, false, true, DrawnShape::Kind::Path);
}

// --- Drawing ---------------------------------------------------------------------------------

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
    const EmfPen &logical = m_dc.pen;
    if (!logical.visible || (logical.style & PenStyleMask) == PenNull) {
        return Qt::NoPen;
    }
    QPen pen(logical.color);
    const double width = logical.cosmetic ? 0 : logical.width * lengthOf(QPointF(1, 0));
    // Windows draws a pen thinner than a device pixel one pixel wide.
    pen.setWidthF(width <= 1.0 ? 0.0 : std::min(width, kMaxPenWidth));
    applyPenStyle(pen, logical.style);
    const quint32 style = logical.style & PenStyleMask;
    if (style == PenUserStyle && !logical.dashes.empty() && pen.widthF() > 0) {
        QVector<qreal> pattern;
        for (const double dash : logical.dashes) {
            pattern.append(std::clamp(dash / std::max(logical.width, 1.0), 0.01, 1.0e4));
        }
        if (pattern.size() % 2 != 0) {
            pattern.append(pattern.back());
        }
        pen.setDashPattern(pattern);
    }
    return pen;
}

QBrush EmfPlayer::outputBrush(const EmfBrush &brush) const {
    switch (brush.kind) {
    case EmfBrush::Kind::Null:
        return Qt::NoBrush;
    case EmfBrush::Kind::Hatched:
        return QBrush(brush.color, hatchStyle(brush.hatch));
    case EmfBrush::Kind::Pattern: {
        QImage image = brush.pattern;
        if (brush.mono) {
            // As files from chart programs expect it: 0 bits in the background colour, 1 bits
            // in the text colour.
            image.setColor(0, m_dc.bkColor.rgb());
            image.setColor(1, m_dc.textColor.rgb());
        }
        QBrush pattern(image);
        // The pattern scales with the picture, so it looks the same at every zoom.
        const double sx = std::clamp(m_setup.deviceToOutput.m11(), 1e-3, 1e3);
        const double sy = std::clamp(std::abs(m_setup.deviceToOutput.m22()), 1e-3, 1e3);
        pattern.setTransform(QTransform::fromScale(sx, sy));
        return pattern;
    }
    case EmfBrush::Kind::Solid:
        break;
    }
    return QBrush(brush.color);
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
    return m_budget.spend(qint64(visible.width() * visible.height()) *
                          EmfCost::kOpaqueBackgroundPixelCost);
}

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
    const double penWidth = std::max(pen.widthF(), 1.0);
    const double margin = pen.style() == Qt::NoPen ? 1.0 : penWidth / 2 + 1.0;
    const QRectF bounds = path.controlPointRect().adjusted(-margin, -margin, margin, margin);
    // A stroke paints along its length, not its whole box.
    qint64 strokeCost = 0;
    if (brush.style() == Qt::NoBrush) {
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
    metafile::noteDrawnShape(m_setup.features, kind, path, pen, brush, recordIndex(), exactBounds);
}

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
    if (!m_budget.spend(area)) {
        m_painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        return;
    }
    for (const QRect &rect : region) {
        m_painter.fillRect(rect, brush);
    }
    m_painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (m_setup.features) {
        QPainterPath drawn;
        drawn.addRegion(region);
        metafile::noteDrawnShape(m_setup.features, kind, drawn, Qt::NoPen, brush, recordIndex());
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

// --- Objects and state -----------------------------------------------------------------------

void EmfPlayer::createPen(metafile::Reader &r) {
    const quint32 index = r.readUInt32();
    EmfPen pen;
    pen.style = r.readUInt32();
    const qint32 width = r.readInt32();
    r.readInt32();
    pen.color = colorRef(r.readUInt32());
    if (!r.ok()) {
        return;
    }
    pen.width = std::abs(double(width));
    pen.cosmetic = width == 0;
    m_objects.insert(index, pen);
}

void EmfPlayer::extCreatePen(const EmfRecord &record) {
    metafile::Reader r(record.params());
    const quint32 index = r.readUInt32();
    r.skip(16); // the bitmap of a pattern pen, drawn in its colour here
    EmfPen pen;
    pen.style = r.readUInt32();
    const quint32 width = r.readUInt32();
    const quint32 brushStyle = r.readUInt32();
    pen.color = colorRef(r.readUInt32());
    r.readUInt32(); // hatch
    const quint32 entries = r.readUInt32();
    if (!r.ok()) {
        return;
    }
    pen.cosmetic = !(pen.style & PenGeometric) || width == 0;
    pen.width = std::min<double>(width, 0x7FFFFFFF);
    pen.visible = brushStyle != BrushNull;
    if ((pen.style & PenStyleMask) == PenUserStyle && entries <= quint32(kMaxUserDashes) &&
        qint64(entries) * 4 <= r.remaining()) {
        for (quint32 i = 0; i < entries; ++i) {
            pen.dashes.push_back(r.readUInt32());
        }
    }
    m_objects.insert(index, pen);
}

void EmfPlayer::createBrush(metafile::Reader &r) {
    const quint32 index = r.readUInt32();
    const quint32 style = r.readUInt32();
    const quint32 color = r.readUInt32();
    const quint32 hatch = r.readUInt32();
    if (!r.ok()) {
        return;
    }
    EmfBrush brush;
    brush.color = colorRef(color);
    if (style == BrushNull) {
        brush.kind = EmfBrush::Kind::Null;
    } else if (style == BrushHatched) {
        brush.kind = EmfBrush::Kind::Hatched;
        brush.hatch = hatch;
    } else if (style != BrushSolid) {
        brush.color = kPatternFallback;
    }
    m_objects.insert(index, brush);
}

void EmfPlayer::createPatternBrush(const EmfRecord &record, bool mono) {
    metafile::Reader r(record.params());
    const quint32 index = r.readUInt32();
    const quint32 usage = r.readUInt32();
    const quint32 offBmi = r.readUInt32();
    const quint32 cbBmi = r.readUInt32();
    const quint32 offBits = r.readUInt32();
    const quint32 cbBits = r.readUInt32();
    if (!r.ok()) {
        return;
    }
    EmfBrush brush;
    brush.color = kPatternFallback;
    const qint64 pixels = metafile::dibPixels(record.part(offBmi, cbBmi));
    if (pixels > 0 && pixels <= qint64(kMaxPatternSide) * kMaxPatternSide) {
        QImage pattern =
            decodeBitmap(record, offBmi, cbBmi, offBits, cbBits, mono ? 0 : usage, false);
        if (!pattern.isNull() && pattern.width() <= kMaxPatternSide &&
            pattern.height() <= kMaxPatternSide) {
            if (mono) {
                QImage bits(pattern.size(), QImage::Format_Mono);
                bits.setColorCount(2);
                for (int y = 0; y < pattern.height(); ++y) {
                    for (int x = 0; x < pattern.width(); ++x) {
                        bits.setPixel(x, y, qGray(pattern.pixel(x, y)) < 128 ? 0 : 1);
                    }
                }
                pattern = bits;
                brush.mono = true;
            }
            brush.kind = EmfBrush::Kind::Pattern;
            brush.pattern = pattern;
        }
    }
    m_objects.insert(index, brush);
}

void EmfPlayer::createFont(metafile::Reader &r) {
    const quint32 index = r.readUInt32();
    EmfFont font;
    font.height = r.readInt32();
    font.width = r.readInt32();
    font.escapement = r.readInt32();
    r.readInt32(); // orientation: Windows draws with the escapement
    font.weight = r.readInt32();
    font.italic = r.readUInt8() != 0;
    font.underline = r.readUInt8() != 0;
    font.strikeOut = r.readUInt8() != 0;
    font.charset = r.readUInt8();
    r.skip(3); // precisions and quality
    font.pitchAndFamily = r.readUInt8();
    if (!r.ok()) {
        return;
    }
    QString face;
    for (int i = 0; i < 32 && r.remaining() >= 2; ++i) {
        const char16_t c = r.readUInt16();
        if (c == 0) {
            break;
        }
        face.append(QChar(c));
    }
    font.faceName = face;
    m_objects.insert(index, font);
}

void EmfPlayer::selectObject(quint32 index) {
    std::optional<EmfObject> stock;
    const EmfObject *object = nullptr;
    if (index & kStockObjectFlag) {
        stock = stockObject(index);
        object = stock ? &*stock : nullptr;
    } else {
        object = m_objects.find(index);
    }
    if (!object) {
        return;
    }
    if (const auto *pen = std::get_if<EmfPen>(object)) {
        m_dc.pen = *pen;
    } else if (const auto *brush = std::get_if<EmfBrush>(object)) {
        m_dc.brush = *brush;
    } else if (const auto *font = std::get_if<EmfFont>(object)) {
        m_dc.font = *font;
    }
}

void EmfPlayer::restoreDc(qint32 which) {
    qint64 pops = savedStatesToPop(which, qint64(m_saved.size()) + m_unsavedDepth);
    if (pops == 0) {
        return;
    }
    const qint64 fromUnsaved = std::min(pops, m_unsavedDepth);
    m_unsavedDepth -= fromUnsaved;
    pops -= fromUnsaved;
    if (pops > 0) {
        m_dc = m_saved[m_saved.size() - size_t(pops)];
        m_saved.resize(m_saved.size() - size_t(pops));
    }
    updateTransform();
    applyClip();
}

// --- Clipping --------------------------------------------------------------------------------

std::optional<QRegion> EmfPlayer::regionFromData(QByteArrayView data, const QTransform &toOutput) {
    const std::optional<std::vector<QRectF>> rects = readRegionData(data);
    if (!rects || !m_budget.spend(qint64(rects->size()) * EmfCost::kRegionRect)) {
        return std::nullopt;
    }
    std::vector<QRect> pixels;
    pixels.reserve(rects->size());
    for (const QRectF &rect : *rects) {
        pixels.push_back(toPixelRect(rect, toOutput, m_setup.canvas));
    }
    return uniteRects(std::move(pixels));
}

QRegion EmfPlayer::clipOrCanvas() const {
    return m_dc.clipRegion ? *m_dc.clipRegion : QRegion(m_setup.canvas);
}

void EmfPlayer::combineClip(const QRegion &region, quint32 mode) {
    if (m_dc.clipPath && mode != kRgnAnd && mode != kRgnCopy) {
        // A clip path joins region arithmetic as the pixels it covers.
        const QRegion covered = pathRegion(*m_dc.clipPath, m_setup.canvas);
        m_dc.clipRegion = clipOrCanvas().intersected(covered);
        m_dc.clipPath.reset();
    }
    const QRegion base = clipOrCanvas();
    if (!m_budget.spend((qint64(base.rectCount()) + region.rectCount()) * EmfCost::kRegionRect)) {
        return;
    }
    QRegion result;
    switch (mode) {
    case kRgnAnd:
        result = base.intersected(region);
        break;
    case kRgnOr:
        if (!m_dc.clipRegion) {
            return; // the whole canvas already
        }
        result = base.united(region);
        break;
    case kRgnXor:
        result = base.xored(region);
        break;
    case kRgnDiff:
        result = base.subtracted(region);
        break;
    case kRgnCopy:
        result = region;
        m_dc.clipPath.reset();
        break;
    default:
        return;
    }
    // A region too intricate to hand over clips by its bounding box instead.
    if (!isSimpleEnough(result, m_setup.canvas.height())) {
        result = QRegion(result.boundingRect());
    }
    m_dc.clipRegion = result;
    applyClip();
}

void EmfPlayer::clipPathRecord(quint32 mode) {
    QPainterPath path = m_path;
    path.setFillRule(m_dc.windingFill ? Qt::WindingFill : Qt::OddEvenFill);
    m_path = QPainterPath();
    m_pathVertices.clear();
    if (!m_budget.spend(qint64(path.elementCount()) * EmfCost::kRegionRect)) {
        return;
    }
    if (mode == kRgnCopy) {
        m_dc.clipRegion.reset();
        m_dc.clipPath = path;
    } else if (mode == kRgnAnd) {
        if (m_dc.clipPath) {
            // Path arithmetic grows with the product of the two outlines.
            if (!m_budget.spend(qint64(m_dc.clipPath->elementCount()) * path.elementCount() * 4)) {
                return;
            }
            m_dc.clipPath = m_dc.clipPath->intersected(path);
        } else {
            m_dc.clipPath = path;
        }
    } else {
        const QRegion covered = pathRegion(path, m_setup.canvas);
        combineClip(isSimpleEnough(covered, m_setup.canvas.height())
                        ? covered
                        : QRegion(covered.boundingRect()),
                    mode);
        return;
    }
    applyClip();
}

void EmfPlayer::applyClip() {
    if (m_dc.clipRegion) {
        m_painter.setClipRegion(*m_dc.clipRegion);
    } else {
        m_painter.setClipRect(m_setup.canvas);
    }
    if (m_dc.clipPath) {
        m_painter.setClipPath(*m_dc.clipPath, Qt::IntersectClip);
    }
    m_clipSetUpPending = true;
}

qint64 EmfPlayer::clipSetUpCost() const {
    // Qt sets a clip up when it is first drawn through; a region's cost grows with its
    // rectangles and the canvas height, a path's with its elements and the height.
    const qint64 height = std::max(m_setup.canvas.height(), 1);
    qint64 cost = 0;
    if (m_dc.clipRegion && m_dc.clipRegion->rectCount() > 1) {
        cost += qint64(m_dc.clipRegion->rectCount()) * height / 4;
    }
    if (m_dc.clipPath) {
        cost += qint64(m_dc.clipPath->elementCount()) * height * 8;
    }
    return cost;
}

void EmfPlayer::regionRecord(const EmfRecord &record) {
    metafile::Reader r(record.params());
    r.readRectL(); // bounds
    const quint32 size = r.readUInt32();
    quint32 brushIndex = 0;
    QPoint stroke(1, 1);
    if (record.type == EmrFillRgn || record.type == EmrFrameRgn) {
        brushIndex = r.readUInt32();
    }
    if (record.type == EmrFrameRgn) {
        stroke = r.readPointL();
    }
    if (!r.ok()) {
        return;
    }
    // The region of a drawing record is in logical units.
    if (!transformUsable()) {
        return;
    }
    std::optional<QRegion> region =
        regionFromData(record.part(quint32(8 + r.position()), size), m_transform);
    if (!region) {
        return;
    }
    QBrush brush = outputBrush(m_dc.brush);
    if (brushIndex != 0) {
        std::optional<EmfObject> stock;
        const EmfObject *object = nullptr;
        if (brushIndex & kStockObjectFlag) {
            stock = stockObject(brushIndex);
            object = stock ? &*stock : nullptr;
        } else {
            object = m_objects.find(brushIndex);
        }
        const auto *logical = object ? std::get_if<EmfBrush>(object) : nullptr;
        if (!logical) {
            return;
        }
        brush = outputBrush(*logical);
    }
    if (record.type == EmrFrameRgn) {
        const double sx = lengthOf(QPointF(1, 0));
        const double sy = lengthOf(QPointF(0, 1));
        const int w = std::clamp(checkedInt(std::abs(double(stroke.x())) * sx, 1), 1, 4096);
        const int h = std::clamp(checkedInt(std::abs(double(stroke.y())) * sy, 1), 1, 4096);
        if (!m_budget.spend(qint64(region->rectCount()) * 8 * EmfCost::kRegionRect)) {
            return;
        }
        const QRegion inner = region->translated(w, 0) & region->translated(-w, 0) &
                              region->translated(0, h) & region->translated(0, -h);
        *region -= inner;
    }
    if (record.type == EmrInvertRgn) {
        fillRegion(*region, QBrush(Qt::white), QPainter::RasterOp_NotDestination);
    } else {
        fillRegion(*region, brush, -1);
    }
}

// --- Text ------------------------------------------------------------------------------------

std::optional<QFont> EmfPlayer::outputFont(double pixels, double widthPixels) {
    const EmfFont &logical = m_dc.font;
    if (!(pixels >= 0.5 && pixels <= kMaxMetafileTextPixels)) {
        return std::nullopt;
    }
    metafile::FontRequest request;
    request.faceName = logical.faceName;
    request.charset = logical.charset;
    request.pitchAndFamily = logical.pitchAndFamily;
    request.pixels = pixels;
    request.cellHeight = logical.height > 0;
    request.widthPixels = widthPixels;
    request.weight = logical.weight == 0 ? 400 : std::clamp(logical.weight, 100, 900);
    request.italic = logical.italic;
    request.underline = logical.underline;
    request.strikeOut = logical.strikeOut;
    const QString key = metafile::fontKey(request);
    if (const auto found = m_fonts.find(key); found != m_fonts.end()) {
        return found->second;
    }
    // Resolving a new font is the slow part of text; it is paid for, and the cache is capped.
    if (m_fonts.size() >= kMaxFonts || !m_budget.spend(EmfCost::kFontSetUp)) {
        return std::nullopt;
    }
    const QFont font = metafile::makeFont(request);
    m_fonts.emplace(key, font);
    return font;
}

void EmfPlayer::extTextOut(const EmfRecord &record, bool wide) {
    metafile::Reader r(record.params());
    r.readRectL();  // bounds
    r.readUInt32(); // graphics mode: text follows the whole mapping either way
    r.readFloat();
    r.readFloat();
    const QPoint reference = r.readPointL();
    const quint32 chars = r.readUInt32();
    const quint32 offString = r.readUInt32();
    const quint32 options = r.readUInt32();
    const metafile::RectL box = r.readRectL();
    const quint32 offDx = r.readUInt32();
    if (!r.ok() || !transformUsable() || chars > kMaxTextChars) {
        return;
    }
    if (!m_budget.spend(EmfCost::kTextRun + qint64(chars) * EmfCost::kCharacter)) {
        return;
    }
    const QRectF logicalBox =
        QRectF(QPointF(box.left, box.top), QPointF(box.right, box.bottom)).normalized();
    const bool hasBox = !logicalBox.isEmpty();
    if ((options & ExtTextOutOpaque) && hasBox) {
        const QPainterPath area = mapPath([&] {
            QPainterPath p;
            p.addRect(logicalBox);
            return p;
        }());
        if (admit(area.boundingRect())) {
            m_painter.fillPath(area, m_dc.bkColor);
        }
    }
    if (chars == 0 || (options & ExtTextOutGlyphIndex)) {
        return; // glyph numbers mean nothing without the font they index
    }
    const EmfFont &logical = m_dc.font;
    QString text;
    if (wide) {
        const QByteArrayView bytes = record.part(offString, chars * 2);
        if (bytes.isEmpty()) {
            return;
        }
        metafile::Reader s(bytes);
        text.reserve(qsizetype(chars));
        for (quint32 i = 0; i < chars; ++i) {
            const char16_t unit = s.readUInt16();
            // Symbol fonts write their characters in the private use area F020..F0FF.
            if (logical.charset == metafile::kSymbolCharset && unit >= 0xF020 && unit <= 0xF0FF) {
                const char byte = char(unit & 0xFF);
                text.append(metafile::decodeText(QByteArrayView(&byte, 1), logical.charset,
                                                 logical.faceName));
            } else {
                text.append(QChar(unit));
            }
        }
    } else {
        const QByteArrayView bytes = record.part(offString, chars);
        if (bytes.isEmpty()) {
            return;
        }
        text = metafile::decodeText(bytes, logical.charset, logical.faceName);
    }
    // Advances per character, when the record gives them (one per code unit or byte).
    std::vector<double> dx;
    const quint32 dxEntries = (options & ExtTextOutPdy) ? chars * 2 : chars;
    if (offDx != 0) {
        const QByteArrayView dxBytes = record.part(offDx, dxEntries * 4);
        if (!dxBytes.isEmpty()) {
            metafile::Reader d(dxBytes);
            for (quint32 i = 0; i < chars; ++i) {
                dx.push_back(d.readInt32());
                if (options & ExtTextOutPdy) {
                    d.readInt32();
                }
            }
        }
    }
    // Text follows the mapping's direction and scale but is never mirrored by it.
    const double scaleX = lengthOf(QPointF(1, 0));
    const double scaleY = lengthOf(QPointF(0, 1));
    const double pixels =
        logical.height == 0 ? 12 * scaleY : std::abs(double(logical.height)) * scaleY;
    // A logical width makes the font condensed or widened to that average character width.
    const double widthPixels = logical.width != 0 ? std::abs(double(logical.width)) * scaleX : 0.0;
    const std::optional<QFont> font = outputFont(pixels, widthPixels);
    if (!font) {
        return;
    }
    const QPointF xAxis = m_transform.map(QPointF(1, 0)) - m_transform.map(QPointF(0, 0));
    const double angle =
        qRadiansToDegrees(std::atan2(xAxis.y(), xAxis.x())) - logical.escapement / 10.0;
    if (!std::isfinite(angle)) {
        return;
    }
    const QFontMetricsF metrics(*font);
    // Characters placed by the file's advances, or the whole run by the font's.
    std::vector<double> offsets;
    double width = 0;
    QStringList pieces;
    if (dx.size() == size_t(text.size())) {
        for (qsizetype i = 0; i < text.size(); ++i) {
            pieces.append(text.mid(i, 1));
            offsets.push_back(width);
            width +=
                std::clamp(dx[size_t(i)] * scaleX, -kMaxMetafileCoordinate, kMaxMetafileCoordinate);
        }
    } else {
        pieces.append(text);
        offsets.push_back(0);
        width = metrics.horizontalAdvance(text);
    }
    const bool updateCp = m_dc.textAlign & TextAlignUpdateCp;
    const QPointF ref = map(updateCp ? m_dc.currentPosition : QPointF(reference));
    double x0 = 0;
    switch (m_dc.textAlign & TextAlignHorizontalMask) {
    case TextAlignRight:
        x0 = -width;
        break;
    case TextAlignCenter:
        x0 = -width / 2;
        break;
    default:
        break;
    }
    double baseline = metrics.ascent();
    switch (m_dc.textAlign & TextAlignVerticalMask) {
    case TextAlignBottom:
        baseline = -metrics.descent();
        break;
    case TextAlignBaseline:
        baseline = 0;
        break;
    default:
        break;
    }
    if (updateCp && scaleX > 0) {
        const quint32 horizontal = m_dc.textAlign & TextAlignHorizontalMask;
        const double shift = horizontal == TextAlignCenter  ? 0
                             : horizontal == TextAlignRight ? -width
                                                            : width;
        m_dc.currentPosition.rx() += shift / scaleX;
    }
    QTransform placement;
    placement.translate(ref.x(), ref.y());
    placement.rotate(angle);
    const QRectF textBox(x0, baseline - metrics.ascent(), std::max(std::abs(width), 1.0),
                         metrics.height());
    const QRectF textBounds = placement.mapRect(textBox);
    if (!admit(textBounds)) {
        return;
    }
    metafile::noteDrawnText(m_setup.features, placement.map(QPolygonF(textBox)), m_dc.textColor,
                            recordIndex());
    // Large glyphs are drawn as outlines, far slower per pixel than fills.
    if (font->pixelSize() > EmfCost::kLargeGlyphPixels) {
        const QRectF visible = textBounds.intersected(QRectF(m_setup.canvas));
        if (!m_budget.spend(qint64(visible.width() * visible.height()) *
                            EmfCost::kLargeGlyphPixelCost)) {
            return;
        }
    }
    m_painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    const bool clipped = (options & ExtTextOutClipped) && hasBox;
    if (clipped) {
        // The text's own clip is set up once more on top of the current one, and the
        // current one again after it.
        const qint64 cost = 2 * clipSetUpCost() + 5 * qint64(m_setup.canvas.height()) * 8;
        if (!m_budget.spend(cost)) {
            return;
        }
        m_painter.setClipPath(mapPath([&] {
                                  QPainterPath p;
                                  p.addRect(logicalBox);
                                  return p;
                              }()),
                              Qt::IntersectClip);
    }
    m_painter.setBackgroundMode(Qt::TransparentMode);
    const qint64 replay = clipSetUpCost();
    if (placement.type() <= QTransform::TxTranslate) {
        // Upright text is placed by offsets alone. Qt may replay the clip for every piece.
        const QPointF shift(placement.dx(), placement.dy());
        if (m_dc.bkOpaque) {
            m_painter.fillRect(textBox.translated(shift), m_dc.bkColor);
        }
        m_painter.setFont(*font);
        m_painter.setPen(m_dc.textColor);
        for (qsizetype i = 0; i < pieces.size() && m_budget.spend(replay); ++i) {
            m_painter.drawText(QPointF(x0 + offsets[size_t(i)], baseline) + shift, pieces[i]);
        }
    } else {
        // Turned text is filled as outlines: under a turned painter Qt would set the whole
        // clip up again for every piece.
        QPainterPath outline;
        for (qsizetype i = 0; i < pieces.size(); ++i) {
            outline.addText(QPointF(x0 + offsets[size_t(i)], baseline), *font, pieces[i]);
        }
        if (!m_budget.spend(qint64(outline.elementCount()) * EmfCost::kPoint)) {
            return;
        }
        if (m_dc.bkOpaque) {
            QPainterPath background;
            background.addRect(textBox);
            m_painter.fillPath(placement.map(background), m_dc.bkColor);
        }
        m_painter.fillPath(placement.map(outline), m_dc.textColor);
    }
    if (clipped) {
        applyClip();
    }
}

// --- Bitmaps ---------------------------------------------------------------------------------

QImage EmfPlayer::decodeBitmap(const EmfRecord &record, quint32 offBmi, quint32 cbBmi,
                               quint32 offBits, quint32 cbBits, quint32 usage, bool alpha) {
    const QByteArrayView info = record.part(offBmi, cbBmi);
    const QByteArrayView bits = record.part(offBits, cbBits);
    const qint64 pixels = metafile::dibPixels(info);
    if (info.isEmpty() || bits.isEmpty() || pixels <= 0 || !m_budget.spend(pixels)) {
        return {};
    }
    return metafile::decodeDib(info, bits, usage, alpha);
}

void EmfPlayer::blit(const EmfRecord &record) {
    metafile::Reader r(record.params());
    r.readRectL();
    const qint32 xDest = r.readInt32();
    const qint32 yDest = r.readInt32();
    const qint32 cxDest = r.readInt32();
    const qint32 cyDest = r.readInt32();
    const quint32 rop = r.readUInt32();
    const qint32 xSrc = r.readInt32();
    const qint32 ySrc = r.readInt32();
    r.skip(24);     // the source's transform
    r.readUInt32(); // background colour of the source
    const quint32 usage = r.readUInt32();
    const quint32 offBmi = r.readUInt32();
    const quint32 cbBmi = r.readUInt32();
    const quint32 offBits = r.readUInt32();
    const quint32 cbBits = r.readUInt32();
    qint32 cxSrc = cxDest;
    qint32 cySrc = cyDest;
    if (record.type != EmrBitBlt) {
        cxSrc = r.readInt32();
        cySrc = r.readInt32();
    }
    if (!r.ok() || !transformUsable()) {
        return;
    }
    const QRectF dest(xDest, yDest, cxDest, cyDest);
    if (record.type == EmrAlphaBlend) {
        const quint32 constantAlpha = (rop >> 16) & 0xFF;
        const bool sourceAlpha = (rop >> 24) & 0x01;
        const QImage image =
            decodeBitmap(record, offBmi, cbBmi, offBits, cbBits, usage, sourceAlpha);
        drawBitmap(SrcCopy, dest, bitmapRect(xSrc, ySrc, cxSrc, cySrc), image,
                   constantAlpha / 255.0);
        return;
    }
    if (cbBmi == 0 || rop == Blackness || rop == Whiteness || rop == PatCopy || rop == PatInvert ||
        rop == DstInvert) {
        blitWithoutSource(rop, dest);
        return;
    }
    if (rop == NoOperation) {
        return;
    }
    const QImage image = decodeBitmap(record, offBmi, cbBmi, offBits, cbBits, usage, false);
    drawBitmap(rop, dest, bitmapRect(xSrc, ySrc, cxSrc, cySrc), image);
}

void EmfPlayer::stretchDiBits(const EmfRecord &record) {
    metafile::Reader r(record.params());
    r.readRectL();
    const qint32 xDest = r.readInt32();
    const qint32 yDest = r.readInt32();
    const qint32 xSrc = r.readInt32();
    const qint32 ySrc = r.readInt32();
    const qint32 cxSrc = r.readInt32();
    const qint32 cySrc = r.readInt32();
    const quint32 offBmi = r.readUInt32();
    const quint32 cbBmi = r.readUInt32();
    const quint32 offBits = r.readUInt32();
    const quint32 cbBits = r.readUInt32();
    const quint32 usage = r.readUInt32();
    quint32 rop = SrcCopy;
    qint32 cxDest = cxSrc;
    qint32 cyDest = cySrc;
    if (record.type == EmrStretchDiBits) {
        rop = r.readUInt32();
        cxDest = r.readInt32();
        cyDest = r.readInt32();
    }
    if (!r.ok() || !transformUsable()) {
        return;
    }
    const QRectF dest(xDest, yDest, cxDest, cyDest);
    if (rop == Blackness || rop == Whiteness || rop == PatCopy || rop == PatInvert ||
        rop == DstInvert) {
        blitWithoutSource(rop, dest);
        return;
    }
    if (rop == NoOperation) {
        return;
    }
    const QImage image = decodeBitmap(record, offBmi, cbBmi, offBits, cbBits, usage, false);
    if (image.isNull()) {
        return;
    }
    // The source rectangle counts rows from the bottom of the bitmap.
    const qint64 rows = std::abs(qint64(cySrc));
    const QRect source = bitmapRect(xSrc, image.height() - ySrc - rows, cxSrc, rows);
    drawBitmap(rop, dest, source, image);
}

void EmfPlayer::blitWithoutSource(quint32 rop, const QRectF &logicalDest) {
    QPainterPath logical;
    logical.addRect(logicalDest.normalized());
    const QPainterPath path = mapPath(logical);
    QBrush brush;
    int mode = QPainter::CompositionMode_SourceOver;
    switch (rop) {
    case Blackness:
        brush = QBrush(Qt::black);
        break;
    case Whiteness:
        brush = QBrush(Qt::white);
        break;
    case PatCopy:
        brush = outputBrush(m_dc.brush);
        break;
    case PatInvert:
        brush = outputBrush(m_dc.brush);
        mode = QPainter::RasterOp_SourceXorDestination;
        break;
    case DstInvert:
        brush = QBrush(Qt::white);
        mode = QPainter::RasterOp_NotDestination;
        break;
    default:
        return;
    }
    if (brush.style() == Qt::NoBrush || !admit(path.controlPointRect())) {
        return;
    }
    m_painter.setCompositionMode(QPainter::CompositionMode(mode));
    m_painter.fillPath(path, brush);
    m_painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    metafile::noteDrawnShape(m_setup.features, DrawnShape::Kind::Rectangle, path, Qt::NoPen, brush,
                             recordIndex());
}

void EmfPlayer::drawBitmap(quint32 rop, const QRectF &logicalDest, QRect source, QImage image,
                           double opacity) {
    if (image.isNull()) {
        return;
    }
    // A source outside the bitmap means the bitmap holds just the part to draw.
    if (source.isEmpty() || !image.rect().contains(source.normalized())) {
        source = image.rect();
    }
    const QPointF a = map(logicalDest.topLeft());
    const QPointF b = map(logicalDest.bottomRight());
    const QPointF c = map(logicalDest.topRight());
    if (!admit(QRectF(a, b).normalized().united(QRectF(c, c)))) {
        return;
    }
    // The bitmap goes through the whole mapping, mirroring and rotation included.
    const double w = logicalDest.width();
    const double h = logicalDest.height();
    if (w == 0 || h == 0) {
        return;
    }
    const QTransform imageToLogical =
        QTransform::fromTranslate(-source.x(), -source.y()) *
        QTransform::fromScale(w / source.width(), h / source.height()) *
        QTransform::fromTranslate(logicalDest.x(), logicalDest.y());
    const QTransform placement = imageToLogical * m_transform;
    if (!usableTransform(placement)) {
        return;
    }
    m_painter.setCompositionMode(picture::blitComposition(rop));
    m_painter.setOpacity(std::clamp(opacity, 0.0, 1.0));
    if (placement.type() <= QTransform::TxScale) {
        // Stretched or mirrored only: drawn into its rectangle, the painter left as it is.
        // Only the visible part is drawn, so no coordinate handed over leaves the canvas.
        const QImage part = image.copy(source).mirrored(placement.m11() < 0, placement.m22() < 0);
        const QTransform partToOutput =
            QTransform::fromScale(std::abs(placement.m11()), std::abs(placement.m22())) *
            QTransform::fromTranslate(placement.mapRect(QRectF(source)).left(),
                                      placement.mapRect(QRectF(source)).top());
        const QRectF target = partToOutput.mapRect(QRectF(part.rect()));
        const QRectF visible = target.intersected(QRectF(m_setup.canvas));
        if (!visible.isEmpty() && isFiniteRect(visible)) {
            const QRectF from = partToOutput.inverted().mapRect(visible);
            m_painter.drawImage(visible, part, from);
        }
    } else {
        // Under a turned painter Qt sets the whole clip up again, and once more after.
        const qint64 rects = m_dc.clipRegion ? m_dc.clipRegion->rectCount() : 0;
        if (m_budget.spend(2 * clipSetUpCost() + rects * rects)) {
            m_clipSetUpPending = true;
            m_painter.setTransform(placement);
            m_painter.drawImage(source.topLeft(), image, source);
            m_painter.resetTransform();
        }
    }
    m_painter.setOpacity(1.0);
    m_painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

} // namespace picture::emf

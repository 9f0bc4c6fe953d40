// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/RecordingPaintDevice.h"

#include "picture/VectorMarkers.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QTextItem>
#include <algorithm>
#include <cmath>

namespace render {

using picture::DrawnShape;
using picture::recogniseMarkers;
using picture::VectorMarker;

namespace {

constexpr int kDotsPerInch = 96;

using Kind = DrawnShape::Kind;

QRectF boxOf(const std::vector<std::vector<QPointF>> &figures) {
    double left = 0, top = 0, right = 0, bottom = 0;
    bool first = true;
    for (const std::vector<QPointF> &figure : figures) {
        for (const QPointF &p : figure) {
            // The first point seeds the box. Starting from zero instead would stretch a figure at
            // (50, 60) back to the origin. With no points at all the result is an empty rectangle
            // at (0, 0).
            if (first) {
                left = right = p.x();
                top = bottom = p.y();
                first = false;
            }
            left = std::min(left, p.x());
            right = std::max(right, p.x());
            top = std::min(top, p.y());
            bottom = std::max(bottom, p.y());
        }
    }
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

bool axisAligned(const QTransform &t) {
    // Qt orders transform types by complexity, so this accepts identity, translation and scaling.
    // A quarter turn counts as rotation and is not accepted, although it keeps edges parallel to
    // the axes.
    return t.type() <= QTransform::TxScale;
}

// Stands in for a real paint engine: QPainter sends it state changes and primitives, and it stores
// shapes instead of pixels. The drawing methods follow one path: begun() takes the current pen and
// brush, the method adds figures and bounds in device coordinates, and finish() decides whether
// the shape is kept.
class RecordingPaintEngine final : public QPaintEngine {
public:
    RecordingPaintEngine(const QSize &size, qsizetype maxPoints)
        : QPaintEngine(AllFeatures), m_picture(QPointF(0, 0), QSizeF(size)),
          m_maxPoints(maxPoints) {}

    VectorFeatures &features() { return m_features; }

    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    Type type() const override { return User; }

    void updateState(const QPaintEngineState &changed) override {
        // A state object is meant to be read just for the parts marked dirty. The values are
        // copied because later drawing calls do not carry them.
        const QPaintEngine::DirtyFlags dirty = changed.state();
        if (dirty & DirtyTransform) {
            m_transform = changed.transform();
        }
        if (dirty & DirtyPen) {
            m_pen = changed.pen();
        }
        if (dirty & DirtyBrush) {
            m_brush = changed.brush();
        }
    }

    void drawRects(const QRectF *rects, int count) override {
        for (int i = 0; i < count; ++i) {
            const QRectF &r = rects[i];
            const std::vector<QPointF> corners{
                m_transform.map(r.topLeft()), m_transform.map(r.topRight()),
                m_transform.map(r.bottomRight()), m_transform.map(r.bottomLeft())};
            DrawnShape shape =
                begun(axisAligned(m_transform) ? Kind::Rectangle : Kind::Polygon, true, true);
            shape.figures = {corners};
            // Normalised first because a rectangle may have a negative width or height.
            shape.bounds = m_transform.mapRect(r.normalized());
            QPainterPath path;
            // The path is not stored in the shape; finish() uses it to notice the same rectangle
            // drawn twice in a row.
            path.addRect(r);
            finish(std::move(shape), corners, path);
        }
    }

    void drawEllipse(const QRectF &rect) override {
        QPainterPath path;
        path.addEllipse(rect);
        DrawnShape shape = begun(Kind::Ellipse, true, true);
        shape.figures = flattened(path);
        // Symmetric about the centre however the transform turns it.
        shape.bounds = m_transform.mapRect(rect.normalized());
        // An ellipse has no corners, so it adds no vertices; its flattened outline is kept in the
        // figures.
        finish(std::move(shape), {}, path);
    }

    void drawLines(const QLineF *lines, int count) override {
        // All segments of one call become a single shape with a two-point figure for each. The
        // empty path passed to finish() means it is never merged with the shape before it.
        DrawnShape shape = begun(Kind::Line, false, false);
        std::vector<QPointF> ends;
        for (int i = 0; i < count; ++i) {
            const QPointF a = m_transform.map(lines[i].p1());
            const QPointF b = m_transform.map(lines[i].p2());
            shape.figures.push_back({a, b});
            ends.insert(ends.end(), {a, b});
        }
        shape.bounds = boxOf(shape.figures);
        finish(std::move(shape), ends, {});
    }

    void drawPolygon(const QPointF *points, int count, PolygonDrawMode mode) override {
        const bool polyline = mode == PolylineMode;
        // A polyline is open and takes no fill, even when a brush is set.
        DrawnShape shape = begun(polyline ? Kind::Polyline : Kind::Polygon, !polyline, !polyline);
        std::vector<QPointF> figure;
        // A negative count would turn into a huge size when cast, hence the maximum with 0.
        figure.reserve(std::size_t(std::max(0, count)));
        for (int i = 0; i < count; ++i) {
            figure.push_back(m_transform.map(points[i]));
        }
        shape.figures = {figure};
        shape.bounds = boxOf(shape.figures);
        finish(std::move(shape), figure, {});
    }

    void drawPath(const QPainterPath &path) override {
        DrawnShape shape = begun(Kind::Path, true, true);
        shape.figures = flattened(path);
        // Every figure closed: its end back on its start, or filled (a fill closes it).
        bool closed = !shape.figures.empty();
        for (const std::vector<QPointF> &figure : shape.figures) {
            // The size test comes first, so front() is not called on an empty figure. It also
            // rejects a single point, whose first and last points are trivially equal.
            closed = closed && figure.size() >= 3 && figure.front() == figure.back();
        }
        shape.closed = closed || shape.filled;
        shape.bounds = boxOf(shape.figures);
        std::vector<QPointF> ends;
        for (int i = 0; i < path.elementCount(); ++i) {
            const QPainterPath::Element e = path.elementAt(i);
            // A cubic curve is stored as one CurveTo and two CurveToData elements, of which the
            // last is its end. A data element followed by another is therefore a control point:
            // for a move and one curve, elements 0 and 3 are kept and 1 and 2 skipped.
            const bool controlPoint =
                e.type == QPainterPath::CurveToElement ||
                (e.type == QPainterPath::CurveToDataElement && i + 1 < path.elementCount() &&
                 path.elementAt(i + 1).type == QPainterPath::CurveToDataElement);
            if (!controlPoint) {
                ends.push_back(m_transform.map(QPointF(e.x, e.y)));
            }
        }
        finish(std::move(shape), ends, path);
    }

    void drawTextItem(const QPointF &p, const QTextItem &item) override {
        // The given point lies on the baseline. With the baseline at y = 100, an ascent of 12 and
        // a descent of 3, the box runs from 88 to 103.
        const QRectF box(p.x(), p.y() - item.ascent(), item.width(),
                         item.ascent() + item.descent());
        DrawnShape shape = begun(Kind::Text, false, false);
        // Overrides what begun() derived from the pen, because glyphs are filled rather than
        // outlined.
        shape.stroked = false;
        shape.filled = true;
        shape.brush = m_pen.color().rgba(); // text is drawn in the pen's colour
        shape.figures = {{m_transform.map(box.topLeft()), m_transform.map(box.topRight()),
                          m_transform.map(box.bottomRight()), m_transform.map(box.bottomLeft())}};
        shape.bounds = m_transform.mapRect(box);
        finish(std::move(shape), {}, {});
    }

    // Points, pixmaps and images leave nothing in the recorded features.
    void drawPoints(const QPointF *, int) override {}
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
    void drawImage(const QRectF &, const QImage &, const QRectF &,
                   Qt::ImageConversionFlags) override {}
    void drawTiledPixmap(const QRectF &, const QPixmap &, const QPointF &) override {}

private:
    // A shape with the current pen and, where it can be filled, brush; nothing invisible.
    DrawnShape begun(Kind kind, bool closed, bool fillable) const {
        DrawnShape shape;
        shape.kind = kind;
        shape.closed = closed;
        shape.stroked = m_pen.style() != Qt::NoPen && m_pen.color().alpha() > 0;
        shape.filled = fillable && m_brush.style() != Qt::NoBrush && m_brush.color().alpha() > 0;
        if (shape.stroked) {
            shape.pen = m_pen.color().rgba();
            // One factor has to stand for both directions, so the root of the area scale is used:
            // scaling by 4 across and 1 down turns a width of 3 into 6. A cosmetic pen keeps its
            // width under any transform.
            const double scale = std::sqrt(std::abs(m_transform.determinant()));
            shape.penWidth = m_pen.isCosmetic() ? m_pen.widthF() : m_pen.widthF() * scale;
        }
        if (shape.filled) {
            shape.brush = brushColour(m_brush);
        }
        return shape;
    }

    static QRgb brushColour(const QBrush &brush) {
        const QGradient *gradient = brush.gradient();
        // A shape holds one fill colour, so a gradient is represented by its first stop.
        if (gradient && !gradient->stops().isEmpty()) {
            return gradient->stops().front().second.rgba();
        }
        return brush.color().rgba();
    }

    std::vector<std::vector<QPointF>> flattened(const QPainterPath &path) const {
        std::vector<std::vector<QPointF>> figures;
        // Curves become line segments, with a polygon for each subpath, already in device
        // coordinates.
        for (const QPolygonF &polygon : path.toSubpathPolygons(m_transform)) {
            figures.emplace_back(polygon.begin(), polygon.end());
        }
        return figures;
    }

    void finish(DrawnShape shape, const std::vector<QPointF> &vertices, const QPainterPath &path) {
        // Once the limit is hit, later shapes are dropped as well, even small ones that would fit.
        // What is kept is thus an unbroken beginning of the drawing.
        if (m_full) {
            return;
        }
        const bool visible =
            shape.kind == Kind::Text ? shape.filled : shape.stroked || shape.filled;
        // QRectF finds no intersection for a rectangle without area, so the bounds of a horizontal
        // or vertical line must be widened to count. The margin also keeps a shape just outside
        // the picture whose thick outline may reach in.
        const double margin = std::max(1.0, shape.penWidth);
        if (!visible ||
            !shape.bounds.adjusted(-margin, -margin, margin, margin).intersects(m_picture)) {
            return;
        }
        // Both stored lists count towards the limit, so a rectangle costs 8 points: 4 vertices and
        // 4 in its figure.
        qsizetype points = qsizetype(vertices.size());
        for (const std::vector<QPointF> &figure : shape.figures) {
            points += qsizetype(figure.size());
        }
        if (m_points + points > m_maxPoints) {
            m_full = true;
            return;
        }
        m_points += points;
        // A renderer that fills a path and then strokes it draws one object.
        const bool again = !path.isEmpty() && path == m_lastPath && m_transform == m_lastTransform;
        // A fill followed by a stroke of the same path under the same transform gives two shapes
        // with one object number. Numbers start at 1, and a shape without a path gets a new one.
        shape.object = again ? m_object : ++m_object;
        // Remembered after the comparison and for kept shapes alone, so a shape that was dropped
        // does not separate a fill from its stroke.
        m_lastPath = path;
        m_lastTransform = m_transform;
        m_features.vertices.insert(m_features.vertices.end(), vertices.begin(), vertices.end());
        m_features.shapes.push_back(std::move(shape));
    }

    QRectF m_picture;
    qsizetype m_maxPoints;
    qsizetype m_points = 0;
    bool m_full = false;
    int m_object = 0;
    QTransform m_transform;
    QPen m_pen;
    QBrush m_brush;
    QPainterPath m_lastPath;
    QTransform m_lastTransform;
    VectorFeatures m_features;
};

class RecordingPaintDevice final : public QPaintDevice {
public:
    RecordingPaintDevice(const QSize &size, qsizetype maxPoints)
        : m_size(size), m_engine(size, maxPoints) {}
    ~RecordingPaintDevice() override = default;

    // Qt declares this method const yet expects an engine it can change, which is why the member
    // is mutable.
    QPaintEngine *paintEngine() const override { return &m_engine; }
    VectorFeatures &features() { return m_engine.features(); }

protected:
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
        case PdmWidth:
            return m_size.width();
        case PdmHeight:
            return m_size.height();
        case PdmWidthMM:
            // Derived from the same 96 dpi as reported below, so physical and pixel sizes agree:
            // 960 pixels are 254 mm.
            return int(std::lround(m_size.width() * 25.4 / kDotsPerInch));
        case PdmHeightMM:
            return int(std::lround(m_size.height() * 25.4 / kDotsPerInch));
        case PdmNumColors:
            return INT_MAX;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return kDotsPerInch;
        case PdmDevicePixelRatio:
            // A ratio of 1 makes one logical unit one recorded pixel before any transform.
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    QSize m_size;
    mutable RecordingPaintEngine m_engine;
};

} // namespace

VectorFeatures recordDrawing(const QSize &size, const std::function<void(QPainter &)> &draw,
                             qsizetype maxPoints) {
    RecordingPaintDevice device(size, maxPoints);
    {
        // The inner block ends the painter before the features are taken, and well before the
        // device it paints on is destroyed.
        QPainter painter(&device);
        draw(painter);
    }
    VectorFeatures features = std::move(device.features());
    // Markers are sought in the complete list of shapes, so this has to wait until drawing is
    // over.
    for (const VectorMarker &marker : recogniseMarkers(features)) {
        features.markerCentres.push_back(marker.centre);
    }
    return features;
}

} // namespace render

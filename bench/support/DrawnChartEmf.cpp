// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/DrawnChartEmf.h"

#include "tst_emfbuilder.h"

#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace bench {

namespace {

// Stock objects, and the table slots of the one pen and brush in use.
constexpr qint64 kNullBrush = 0x80000005;
// The high bit marks a stock object rather than a table slot, and the value is too large for a
// signed 32-bit int, hence the wider type.
constexpr qint64 kNullPen = 0x80000008;
constexpr int kPenSlot = 1;
constexpr int kBrushSlot = 2;
// A geometric pen with flat ends and round joins.
constexpr int kPenStyle = 0x10000 | 0x200 | 0x000;

// Record type numbers that poly() passes to the builder's raw(). Both share one field layout.
enum Record : quint32 { Polygon = 3, Polyline = 4 };

// Turns what QPainter draws into metafile records on a builder.
class EmfEngine : public QPaintEngine {
public:
    // AllFeatures tells QPainter to emulate nothing, so shapes arrive in untransformed coordinates
    // and each draw method has to apply m_transform itself.
    explicit EmfEngine(testing::EmfBuilder &out) : QPaintEngine(AllFeatures), m_out(out) {}

    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    Type type() const override { return User; }

    // Only copies the state flagged as changed and writes no record. Pen and brush reach the file
    // through select() at the next shape, so changes with nothing drawn between them cost nothing.
    void updateState(const QPaintEngineState &changed) override {
        if (changed.state() & DirtyTransform) {
            m_transform = changed.transform();
        }
        if (changed.state() & DirtyPen) {
            m_pen = changed.pen();
        }
        if (changed.state() & DirtyBrush) {
            m_brush = changed.brush();
        }
    }

    void drawRects(const QRectF *rects, int count) override {
        for (int i = 0; i < count; ++i) {
            const QRectF r = m_transform.mapRect(rects[i]);
            select();
            m_out.rectangle(unit(r.left()), unit(r.top()), unit(r.right()), unit(r.bottom()));
        }
    }
    void drawEllipse(const QRectF &rect) override {
        const QRectF r = m_transform.mapRect(rect);
        select();
        m_out.ellipse(unit(r.left()), unit(r.top()), unit(r.right()), unit(r.bottom()));
    }
    void drawLines(const QLineF *lines, int count) override {
        for (int i = 0; i < count; ++i) {
            const QPointF a = m_transform.map(lines[i].p1());
            const QPointF b = m_transform.map(lines[i].p2());
            // Runs before the shape's own record, because a metafile record is drawn with whatever
            // objects are selected when it is played.
            select();
            m_out.moveTo(unit(a.x()), unit(a.y())).lineTo(unit(b.x()), unit(b.y()));
        }
    }
    void drawPolygon(const QPointF *points, int count, PolygonDrawMode mode) override {
        QPolygonF polygon;
        for (int i = 0; i < count; ++i) {
            polygon << m_transform.map(points[i]);
        }
        select();
        poly(mode == PolylineMode ? Polyline : Polygon, polygon);
    }
    void drawPath(const QPainterPath &path) override {
        // Without a brush each subpath is written as an open polyline, since a polygon record
        // would add a closing edge to a curve.
        const bool filled = m_brush.style() != Qt::NoBrush;
        for (const QPolygonF &figure : m_transform.map(path).toSubpathPolygons()) {
            select();
            poly(filled ? Polygon : Polyline, figure);
        }
    }
    // Tick labels stay out: the chart's numbers are its lines and markers.
    void drawTextItem(const QPointF &, const QTextItem &) override {}
    // Pure virtual in QPaintEngine, so it needs a body; pixmaps leave no record.
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}

private:
    // Rounds after scaling, so fractions of a pixel survive: at 10 units per pixel, 1.26 would
    // become 13.
    static int unit(double pixels) { return int(std::lround(pixels * kEmfUnitsPerPixel)); }
    static quint32 colour(const QColor &c) {
        return testing::emfColor(c.red(), c.green(), c.blue());
    }

    // Makes the pen and brush of the painter the file's, where they changed.
    void select() {
        // The flag matters for the first shape: a painter's default pen equals the
        // default-constructed m_writtenPen, and comparison alone would never write it.
        if (!m_penWritten || m_pen != m_writtenPen) {
            // The stock pen takes over first so that the slot is not in use when it is removed.
            // For Qt::NoPen it simply stays selected.
            m_out.select(kNullPen);
            if (m_penWritten) {
                m_out.remove(kPenSlot);
            }
            if (m_pen.style() == Qt::NoPen) {
                m_writtenPen = m_pen;
            } else {
                m_out.pen(kPenSlot, kPenStyle, unit(m_pen.widthF()), colour(m_pen.color()));
                m_out.select(kPenSlot);
                m_writtenPen = m_pen;
            }
            m_penWritten = true;
        }
        if (!m_brushWritten || m_brush != m_writtenBrush) {
            // Same order as for the pen; with Qt::NoBrush the stock brush stays, leaving shapes
            // unfilled.
            m_out.select(kNullBrush);
            if (m_brushWritten) {
                m_out.remove(kBrushSlot);
            }
            if (m_brush.style() != Qt::NoBrush) {
                m_out.brush(kBrushSlot, 0, colour(m_brush.color()));
                m_out.select(kBrushSlot);
            }
            m_writtenBrush = m_brush;
            m_brushWritten = true;
        }
    }

    // A POLYGON or POLYLINE record with 32-bit points.
    void poly(Record type, const QPolygonF &points) {
        // Field order is bounds, point count, then x and y of each point. Three points make 4 + 1
        // + 6 = 11 values. Negative coordinates keep their two's complement bits through the cast.
        QByteArray fields;
        const QRect bounds = points.boundingRect().toAlignedRect();
        for (const int v : {bounds.left(), bounds.top(), bounds.right(), bounds.bottom()}) {
            testing::EmfBuilder::appendDword(fields, quint32(unit(v)));
        }
        testing::EmfBuilder::appendDword(fields, quint32(points.size()));
        for (const QPointF &p : points) {
            testing::EmfBuilder::appendDword(fields, quint32(unit(p.x())));
            testing::EmfBuilder::appendDword(fields, quint32(unit(p.y())));
        }
        m_out.raw(type, fields);
    }

    // Borrowed, so the builder must outlive the engine and the device holding it.
    testing::EmfBuilder &m_out;
    QTransform m_transform;
    QPen m_pen;
    QBrush m_brush;
    QPen m_writtenPen;
    QBrush m_writtenBrush;
    bool m_penWritten = false;
    bool m_brushWritten = false;
};

// Gives QPainter a surface with the chart's size and 96 dpi, and owns the engine that does the
// recording.
class EmfDevice : public QPaintDevice {
public:
    explicit EmfDevice(testing::EmfBuilder &out) : m_engine(out) {}
    QPaintEngine *paintEngine() const override { return &m_engine; }

protected:
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
        case PdmWidth:
            return kDrawnChartSize.width();
        case PdmHeight:
            return kDrawnChartSize.height();
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmWidthMM:
            // 25.4 mm per 96 pixels in whole numbers, so 960 pixels give 254 mm. Multiplying first
            // keeps the precision.
            return kDrawnChartSize.width() * 254 / 960;
        case PdmHeightMM:
            return kDrawnChartSize.height() * 254 / 960;
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return 1 << 24;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    // Mutable because paintEngine() is const yet has to return a non-const pointer.
    mutable EmfEngine m_engine;
};

} // namespace

// Replays the chart's ordinary QPainter drawing through EmfDevice, so the metafile follows
// whatever drawChart() paints. The mapping records go in first, as the coordinates after them are
// in the finer logical units.
QByteArray writeChartEmf(const DrawnChart &chart) {
    testing::EmfBuilder out(kDrawnChartSize.width(), kDrawnChartSize.height());
    // Anisotropic mapping: the window's logical units onto the picture's pixels.
    out.mapMode(8)
        .windowExt(kDrawnChartSize.width() * kEmfUnitsPerPixel,
                   kDrawnChartSize.height() * kEmfUnitsPerPixel)
        .viewportExt(kDrawnChartSize.width(), kDrawnChartSize.height());
    {
        EmfDevice device(out);
        // Declared after the device so that it is destroyed first, ending the painting while the
        // engine still exists. The block closes both before build() is called.
        QPainter painter(&device);
        drawChart(painter, chart);
    }
    return out.build();
}

} // namespace bench

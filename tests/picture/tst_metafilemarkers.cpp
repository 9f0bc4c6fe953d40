// SPDX-License-Identifier: GPL-3.0-or-later
// Markers in Windows metafiles, WMF and EMF alike: each shape recognised with its exact centre,
// and S from anywhere inside it lands there, also where the series line is drawn as filled
// polygons through the marker and where a marker has a dot drawn at its middle.
#include "picture/VectorMarkers.h"
#include "picture/VectorSnap.h"
#include "picture/emf/EmfDocument.h"
#include "picture/wmf/WmfDocument.h"
#include "picture/wmf/WmfRender.h"
#include "tst_emfbuilder.h"
#include "tst_wmfbuilder.h"

#include <QGuiApplication>
#include <QTest>
#include <cmath>

enum class Shape { Square, Circle, Triangle, Diamond, XStrokes, PlusStrokes, CircleWithDot };

Q_DECLARE_METATYPE(Shape)

class TestMetafileMarkers : public QObject {
    Q_OBJECT

private slots:
    void markerWins_data();
    void markerWins();
};

namespace {

constexpr quint32 kBlue = testing::colorRef(68, 114, 196);
constexpr quint32 kBlack = testing::colorRef(0, 0, 0);
constexpr int kNullPen = int(0x80000008);

// In units of a twip (1/15 pixel) on a 100 x 100 pixel picture: a series line 3 px wide drawn
// as one filled polygon from the marker's centre (600, 450) on to (780, 630), small enough to
// be a marker by its size, its corners 1.5 px beside the centre; then the marker, 8 px across.
const std::vector<std::pair<int, int>> kStrip{{584, 466}, {764, 646}, {796, 614}, {616, 434}};
const std::vector<std::pair<int, int>> kTriangle{{600, 380}, {660, 485}, {540, 485}};
const std::vector<std::pair<int, int>> kDiamond{{600, 390}, {660, 450}, {600, 510}, {540, 450}};

std::vector<QPoint> points(const std::vector<std::pair<int, int>> &pairs) {
    std::vector<QPoint> out;
    for (const auto &[x, y] : pairs) {
        out.emplace_back(x, y);
    }
    return out;
}

QByteArray wmfChart(Shape shape) {
    testing::WmfBuilder b;
    b.placeable(0, 0, 1500, 1500, 1440).nullPen().select(0).brush(0, kBlue).select(1);
    b.polygon(kStrip);
    b.pen(0, 15, kBlack);
    switch (shape) {
    case Shape::Square:
        b.rectangle(540, 390, 660, 510);
        break;
    case Shape::Circle:
        b.ellipse(540, 390, 660, 510);
        break;
    case Shape::CircleWithDot:
        b.ellipse(540, 390, 660, 510).select(2).moveTo(600, 450).lineTo(601, 450);
        break;
    case Shape::Triangle:
        b.polygon(kTriangle);
        break;
    case Shape::Diamond:
        b.polygon(kDiamond);
        break;
    case Shape::XStrokes:
        b.select(2).moveTo(540, 390).lineTo(660, 510).moveTo(540, 510).lineTo(660, 390);
        break;
    case Shape::PlusStrokes:
        b.select(2).moveTo(540, 450).lineTo(660, 450).moveTo(600, 390).lineTo(600, 510);
        break;
    }
    return b.end().bytes();
}

QByteArray emfChart(Shape shape) {
    testing::EmfBuilder b(100, 100);
    // Logical units of 1/15 pixel.
    b.mapMode(8).windowExt(1500, 1500).viewportExt(100, 100);
    b.brush(1, 0, kBlue).select(1).select(kNullPen);
    b.poly16(86, points(kStrip));
    b.pen(2, 0, 15, kBlack);
    switch (shape) {
    case Shape::Square:
        b.rectangle(540, 390, 660, 510);
        break;
    case Shape::Circle:
        b.ellipse(540, 390, 660, 510);
        break;
    case Shape::CircleWithDot:
        b.ellipse(540, 390, 660, 510).select(2).moveTo(600, 450).lineTo(601, 450);
        break;
    case Shape::Triangle:
        b.poly16(86, points(kTriangle));
        break;
    case Shape::Diamond:
        b.poly16(86, points(kDiamond));
        break;
    case Shape::XStrokes:
        b.select(2).moveTo(540, 390).lineTo(660, 510).moveTo(540, 510).lineTo(660, 390);
        break;
    case Shape::PlusStrokes:
        b.select(2).moveTo(540, 450).lineTo(660, 450).moveTo(600, 390).lineTo(600, 510);
        break;
    }
    return b.build();
}

} // namespace

void TestMetafileMarkers::markerWins_data() {
    QTest::addColumn<bool>("emf");
    QTest::addColumn<Shape>("shape");
    const std::pair<Shape, const char *> shapes[] = {
        {Shape::Square, "square"},
        {Shape::Circle, "circle"},
        {Shape::Triangle, "triangle"},
        {Shape::Diamond, "diamond"},
        {Shape::XStrokes, "X of strokes"},
        {Shape::PlusStrokes, "plus of strokes"},
        {Shape::CircleWithDot, "circle with a dot line at its middle"}};
    for (const bool emf : {false, true}) {
        for (const auto &[shape, name] : shapes) {
            QTest::addRow("%s, %s", emf ? "EMF" : "WMF", name) << emf << shape;
        }
    }
}

void TestMetafileMarkers::markerWins() {
    QFETCH(bool, emf);
    QFETCH(Shape, shape);

    const QByteArray file = emf ? emfChart(shape) : wmfChart(shape);
    const picture::PictureDocumentPtr document =
        emf ? picture::emf::loadEmfDocument(file) : picture::wmf::loadWmfDocument(file);
    QVERIFY(document);
    const picture::VectorFeatures &features = document->vectorFeatures();
    const QPointF centre(600, 450); // twips
    // One marker, at its exact centre; the strip of the line is none.
    const std::vector<picture::VectorMarker> markers = picture::recogniseMarkers(features);
    QCOMPARE(markers.size(), size_t(1));
    QVERIFY2(std::abs(markers[0].centre.x() * 15 - centre.x()) < 1e-9 &&
                 std::abs(markers[0].centre.y() * 15 - centre.y()) < 1e-9,
             qPrintable(QStringLiteral("(%1, %2)")
                            .arg(markers[0].centre.x() * 15, 0, 'g', 17)
                            .arg(markers[0].centre.y() * 15, 0, 'g', 17)));
    // From the centre, the strip's corners and the marker's edge on every side.
    for (const QPointF off : {QPointF(0, 0), QPointF(-16, 16), QPointF(16, -16), QPointF(-32, 32),
                              QPointF(41, 41), QPointF(-50, 0), QPointF(0, -50), QPointF(1, 0)}) {
        const std::optional<QPointF> snapped = picture::snapVector(features, centre + off, 12.0);
        QVERIFY(snapped);
        QVERIFY2(std::abs(snapped->x() - centre.x()) < 1e-9 &&
                     std::abs(snapped->y() - centre.y()) < 1e-9,
                 qPrintable(QStringLiteral("from (%1, %2): (%3, %4)")
                                .arg(off.x())
                                .arg(off.y())
                                .arg(snapped->x(), 0, 'g', 17)
                                .arg(snapped->y(), 0, 'g', 17)));
    }
}

QTEST_MAIN(TestMetafileMarkers)
#include "tst_metafilemarkers.moc"

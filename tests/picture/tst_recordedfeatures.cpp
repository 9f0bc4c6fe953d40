// SPDX-License-Identifier: GPL-3.0-or-later
// What SVG drawings and PDF pages draw, recorded as they are drawn: each primitive's kind, its
// exact place in twips of the 100 % frame, its colours, and the markers among them.
#include "picture/PdfDocument.h"
#include "picture/SvgDocument.h"
#include "picture/VectorMarkers.h"

#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

using picture::DrawnShape;
using Kind = picture::DrawnShape::Kind;

// Small charts of known geometry are drawn as SVG text or written as a PDF, loaded as documents,
// and the shapes, vertices and markers recorded in vectorFeatures() are compared with numbers
// worked out by hand. The data functions fill tables whose rows feed the test methods, which is
// why Kind has to be a metatype that a QVariant can carry. The recorded geometry is in pixels at
// 96 dpi; the tests multiply it by 15 to state it in twips.
Q_DECLARE_METATYPE(picture::DrawnShape::Kind)

class TestRecordedFeatures : public QObject {
    Q_OBJECT

private slots:
    void svgPrimitives_data();
    void svgPrimitives();
    void svgStretchedBoxScalesEachAxis();
    void pdfPrimitives_data();
    void pdfPrimitives();
    void markersOnBothKinds_data();
    void markersOnBothKinds();
    void recordingIsBounded();

private:
    QTemporaryDir m_dir;
};

namespace {

// Used as the failure message, in the same twips as the expected boxes so the two can be compared
// by eye. Twelve significant digits keep apart values that six would show as equal, and a missing
// pen or brush prints as a dash rather than as a colour.
QString describe(const picture::VectorFeatures &features) {
    QStringList texts;
    for (const DrawnShape &s : features.shapes) {
        texts.append(QStringLiteral("[kind %1 box %2,%3 %4x%5 pen %6 brush %7]")
                         .arg(int(s.kind))
                         .arg(s.bounds.x() * 15, 0, 'g', 12)
                         .arg(s.bounds.y() * 15, 0, 'g', 12)
                         .arg(s.bounds.width() * 15, 0, 'g', 12)
                         .arg(s.bounds.height() * 15, 0, 'g', 12)
                         .arg(s.stroked ? QString::number(s.pen, 16) : QStringLiteral("-"))
                         .arg(s.filled ? QString::number(s.brush, 16) : QStringLiteral("-")));
    }
    return texts.join(QLatin1Char(' '));
}

// The bound is inclusive, so a tolerance of 0 asks for exact equality, which svgPrimitives relies
// on for its vertices.
bool near(double a, double b, double tolerance) {
    return std::abs(a - b) <= tolerance;
}

// The recorded shape of this kind whose box is boxTwips, within tolerance twips.
const DrawnShape *findShape(const picture::VectorFeatures &features, Kind kind,
                            const QRectF &boxTwips, double tolerance) {
    for (const DrawnShape &s : features.shapes) {
        // An inch is 96 pixels or 1440 twips, so a pixel is 15 twips: a box at x = 10 px is
        // compared as 150.
        const QRectF b(s.bounds.x() * 15, s.bounds.y() * 15, s.bounds.width() * 15,
                       s.bounds.height() * 15);
        if (s.kind == kind && near(b.x(), boxTwips.x(), tolerance) &&
            near(b.y(), boxTwips.y(), tolerance) && near(b.width(), boxTwips.width(), tolerance) &&
            near(b.height(), boxTwips.height(), tolerance)) {
            // Points into the caller's features, so the result may be used only while they live.
            return &s;
        }
    }
    return nullptr;
}

// Looks through the vertices of the whole drawing, not of one shape, so it tells that a point was
// recorded but not which shape it belongs to.
bool hasVertex(const picture::VectorFeatures &features, QPointF twips, double tolerance) {
    return std::any_of(features.vertices.begin(), features.vertices.end(), [&](QPointF v) {
        return near(v.x() * 15, twips.x(), tolerance) && near(v.y() * 15, twips.y(), tolerance);
    });
}

// 400 x 200 user units shown at 200 x 100 pixels: every coordinate halves.
const char kSvgChart[] = R"(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="100"
     viewBox="0 0 400 200">
  <rect x="20" y="30" width="14" height="14" fill="#4472c4"/>
  <circle cx="81" cy="41" r="7" fill="#ed7d31" stroke="#000000" stroke-width="2"/>
  <ellipse cx="121" cy="61" rx="9" ry="6" fill="#70ad47"/>
  <polygon points="160,20 172,38 148,38" fill="#a50021"/>
  <polyline points="10,190 100,110 190,150" fill="none" stroke="#2f5597" stroke-width="4"/>
  <line x1="210" y1="20" x2="390" y2="20" stroke="#808080" stroke-width="2"/>
  <path d="M 220 100 L 260 100 L 260 130 Z" fill="none" stroke="#ff0000" stroke-width="2"/>
  <text x="300" y="180" font-size="24" fill="#123456">10</text>
</svg>)";

picture::PictureDocumentPtr loadSvg(const QByteArray &xml) {
    std::optional<picture::PictureRefused> refused;
    picture::PictureDocumentPtr document = picture::loadSvgDocument(xml, &refused);
    if (!document && refused) {
        qWarning("SVG refused: %s", qPrintable(refused->reason));
    }
    return document;
}

// A 300 x 150 pt page (400 x 200 px at 96 dpi) drawn by Qt's PDF writer in points.
QByteArray writePdf(const QString &path, const std::function<void(QPainter &)> &draw) {
    {
        // The inner block destroys the painter and then the writer before the file is read back,
        // because the PDF is complete only once they have finished writing it.
        QPdfWriter writer(path);
        // At 72 dpi one painter unit is one point, so the coordinates in drawPdfChart are points
        // of the page.
        writer.setResolution(72);
        writer.setPageSize(QPageSize(QSizeF(300, 150), QPageSize::Point));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter(&writer);
        draw(painter);
    }
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void drawPdfChart(QPainter &painter) {
    // Points of 0.75: multiples of it are whole pixels at 96 dpi.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x44, 0x72, 0xc4));
    painter.drawRect(QRectF(15, 22.5, 7.5, 7.5));
    painter.setBrush(QColor(0xed, 0x7d, 0x31));
    painter.drawEllipse(QRectF(45, 22.5, 9, 9));
    painter.setBrush(QColor(0xa5, 0x00, 0x21));
    painter.drawPolygon(QPolygonF({QPointF(90, 15), QPointF(96, 24), QPointF(84, 24)}));
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(0x80, 0x80, 0x80), 1.5, Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(QPointF(150, 15), QPointF(285, 15));
    painter.setPen(QPen(QColor(0x2f, 0x55, 0x97), 3, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    painter.drawPolyline(
        QPolygonF({QPointF(7.5, 142.5), QPointF(75, 82.5), QPointF(142.5, 112.5)}));
    painter.setPen(QPen(QColor(0, 0, 0), 1.5, Qt::SolidLine, Qt::FlatCap));
    // Two crossing strokes of 9 pt each way form one x-shaped mark, centred at (184.5, 64.5) pt,
    // which is the (3690, 1290) twips expected by markersOnBothKinds.
    painter.drawLine(QPointF(180, 60), QPointF(189, 69));
    painter.drawLine(QPointF(180, 69), QPointF(189, 60));
    // Text is painted with the pen's colour, but pdfPrimitives looks for it in the shape's brush,
    // because glyphs are filled.
    painter.setPen(QColor(0x12, 0x34, 0x56));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(18);
    painter.setFont(font);
    painter.drawText(QPointF(225, 135), QStringLiteral("10"));
}

} // namespace

void TestRecordedFeatures::svgPrimitives_data() {
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QRectF>("box"); // twips
    QTest::addColumn<uint>("pen");   // ARGB, 0 when not stroked
    QTest::addColumn<uint>("brush"); // ARGB, 0 when not filled
    QTest::addColumn<double>("penWidth");
    QTest::addColumn<QPointF>("vertex"); // twips, exactly; (-1, -1) for an ellipse (none)

    // One user unit is half a pixel, or 7.5 twips: x = 20 becomes 150 and a side of 14 becomes
    // 105. The same factor gives every box in this table.
    QTest::addRow("rect") << Kind::Rectangle << QRectF(150, 225, 105, 105) << 0u << 0xff4472c4u
                          << 0.0 << QPointF(150, 225);
    // The box is that of the outline's centre line, without the stroke's width: 74 to 88 user
    // units is 555 to 660 twips. The stroke width of 2 halves to 1 pixel.
    QTest::addRow("circle") << Kind::Ellipse << QRectF(555, 255, 105, 105) << 0xff000000u
                            << 0xffed7d31u << 1.0 << QPointF(-1, -1);
    QTest::addRow("ellipse") << Kind::Ellipse << QRectF(840, 412.5, 135, 90) << 0u << 0xff70ad47u
                             << 0.0 << QPointF(-1, -1);
    QTest::addRow("polygon") << Kind::Polygon << QRectF(1110, 150, 180, 135) << 0u << 0xffa50021u
                             << 0.0 << QPointF(1200, 150);
    QTest::addRow("polyline") << Kind::Polyline << QRectF(75, 825, 1350, 600) << 0xff2f5597u << 0u
                              << 2.0 << QPointF(750, 825);
    QTest::addRow("line") << Kind::Line << QRectF(1575, 150, 1350, 0) << 0xff808080u << 0u << 1.0
                          << QPointF(2925, 150);
    QTest::addRow("path") << Kind::Path << QRectF(1650, 750, 300, 225) << 0xffff0000u << 0u << 1.0
                          << QPointF(1950, 975);
}

void TestRecordedFeatures::svgPrimitives() {
    QFETCH(Kind, kind);
    QFETCH(QRectF, box);
    QFETCH(uint, pen);
    QFETCH(uint, brush);
    QFETCH(double, penWidth);

    const picture::PictureDocumentPtr document = loadSvg(kSvgChart);
    QVERIFY(document);
    const picture::VectorFeatures &features = document->vectorFeatures();
    // A shape both filled and outlined may be drawn as its fill and then its outline: one object.
    std::vector<const DrawnShape *> parts;
    for (const DrawnShape &s : features.shapes) {
        // Wraps the one shape in a temporary VectorFeatures to reuse the matching. The pointer
        // returned dies with that temporary, so it serves only as a yes or no, and the address
        // kept is that of the shape in the document.
        if (findShape({{}, {}, {s}}, kind, box, 1e-9)) {
            parts.push_back(&s);
        }
    }
    QVERIFY2(!parts.empty(), qPrintable(describe(features)));
    const DrawnShape *shape = parts.front();
    bool stroked = false;
    bool filled = false;
    for (const DrawnShape *part : parts) {
        // Two shapes could share a box by chance, so the parts must carry the same object number
        // to count as one.
        QCOMPARE(part->object, shape->object);
        if (part->stroked) {
            stroked = true;
            QCOMPARE(part->pen, QRgb(pen));
            QCOMPARE(part->penWidth, penWidth);
        }
        if (part->filled) {
            filled = true;
            QCOMPARE(part->brush, QRgb(brush));
        }
    }
    // Checked over all parts together, since fill and outline may sit in different ones. The
    // colours in the table have full alpha, so 0 can stand for an absent pen or brush.
    QCOMPARE(stroked, pen != 0);
    QCOMPARE(filled, brush != 0);
    QFETCH(QPointF, vertex);
    if (vertex.x() >= 0) {
        QVERIFY(hasVertex(features, vertex, 0));
    }
}

void TestRecordedFeatures::svgStretchedBoxScalesEachAxis() {
    // 100.4 x 50 user units shown at 100 x 50 pixels without keeping proportions: x shrinks by
    // 100 / 100.4, y stays, as the drawing does.
    const QByteArray xml = R"(<svg xmlns="http://www.w3.org/2000/svg" width="100.4" height="50"
        viewBox="0 0 100.4 50" preserveAspectRatio="none">
      <rect x="50.2" y="20" width="8" height="8" fill="#000000"/></svg>)";
    const picture::PictureDocumentPtr document = loadSvg(xml);
    QVERIFY(document);
    // The width of 100.4 is shown as a whole 100 pixels, which is where the factor of 100 / 100.4
    // comes from.
    QCOMPARE(document->size(), QSize(100, 50));
    const std::vector<picture::VectorMarker> markers =
        picture::recogniseMarkers(document->vectorFeatures());
    QCOMPARE(markers.size(), size_t(1));
    const double sx = 100 / 100.4;
    // The square's centre is 50.2 + 4 = 54.2 user units, shown at about 53.984 px. Without the x
    // factor it would be off by 0.216 px, far beyond the tolerance.
    QVERIFY(near(markers[0].centre.x(), 54.2 * sx, 1e-9));
    QVERIFY(near(markers[0].centre.y(), 24, 1e-12));
}

void TestRecordedFeatures::pdfPrimitives_data() {
    QTest::addColumn<QRectF>("box"); // twips
    QTest::addColumn<uint>("pen");
    QTest::addColumn<uint>("brush");

    // Poppler paints everything as paths; 1 pt = 20 twips.
    QTest::addRow("rectangle") << QRectF(300, 450, 150, 150) << 0u << 0xff4472c4u;
    QTest::addRow("ellipse") << QRectF(900, 450, 180, 180) << 0u << 0xffed7d31u;
    QTest::addRow("triangle") << QRectF(1680, 300, 240, 180) << 0u << 0xffa50021u;
    QTest::addRow("gridline") << QRectF(3000, 300, 2700, 0) << 0xff808080u << 0u;
    QTest::addRow("series") << QRectF(150, 1650, 2700, 1200) << 0xff2f5597u << 0u;
}

void TestRecordedFeatures::pdfPrimitives() {
    QFETCH(QRectF, box);
    QFETCH(uint, pen);
    QFETCH(uint, brush);

    std::optional<picture::PdfFile> file =
        picture::PdfFile::open(writePdf(m_dir.filePath(QStringLiteral("chart.pdf")), drawPdfChart));
    QVERIFY(file);
    const picture::PictureDocumentPtr document = file->page(0);
    QVERIFY(document);
    QCOMPARE(document->size(), QSize(400, 200));
    const picture::VectorFeatures &features = document->vectorFeatures();
    // The writer keeps a few decimals of a point.
    const DrawnShape *shape = findShape(features, Kind::Path, box, 0.01);
    QVERIFY2(shape, qPrintable(describe(features)));
    QCOMPARE(shape->stroked, pen != 0);
    QCOMPARE(shape->filled, brush != 0);
    if (pen) {
        QCOMPARE(shape->pen, QRgb(pen));
    }
    if (brush) {
        QCOMPARE(shape->brush, QRgb(brush));
    }
    // Plain fills are left out. The gridline is checked at its left end, the box's top left
    // corner; the series starts at the bottom left instead, so its height of 1200 is added: (150,
    // 1650) becomes (150, 2850), which is its first point of (7.5, 142.5) pt.
    if (box.height() == 0 || pen) {
        QVERIFY(
            hasVertex(features, box.topLeft() + QPointF(0, pen && box.height() ? 1200 : 0), 0.01));
    }
    // The page's text is recorded as text, never as shapes a snap could take.
    const auto text = std::find_if(features.shapes.begin(), features.shapes.end(),
                                   [](const DrawnShape &s) { return s.kind == Kind::Text; });
    QVERIFY2(text != features.shapes.end(), qPrintable(describe(features)));
    QCOMPARE(text->brush, QRgb(0xff123456));
}

void TestRecordedFeatures::markersOnBothKinds_data() {
    QTest::addColumn<bool>("pdf");
    QTest::addColumn<QList<QPointF>>("centres"); // twips

    // In drawing order. The centre of a triangle is the mean of its corners rather than the middle
    // of its box: the path's corners at y = 100, 100 and 130 average 110, or 825 twips. The line,
    // the polyline and the text give no marker.
    QTest::addRow("SVG")
        << false
        << QList<QPointF>{{202.5, 277.5}, {607.5, 307.5}, {907.5, 457.5}, {1200, 240}, {1850, 825}};
    QTest::addRow("PDF") << true
                         << QList<QPointF>{{375, 525}, {990, 540}, {1800, 420}, {3690, 1290}};
}

void TestRecordedFeatures::markersOnBothKinds() {
    QFETCH(bool, pdf);
    QFETCH(QList<QPointF>, centres);

    picture::PictureDocumentPtr document;
    if (pdf) {
        std::optional<picture::PdfFile> file = picture::PdfFile::open(
            writePdf(m_dir.filePath(QStringLiteral("markers.pdf")), drawPdfChart));
        QVERIFY(file);
        // The page is used below after the PdfFile has gone out of scope, so a PictureDocument
        // must be able to outlive the file it came from.
        document = file->page(0);
    } else {
        document = loadSvg(kSvgChart);
    }
    QVERIFY(document);
    const std::vector<picture::VectorMarker> markers =
        picture::recogniseMarkers(document->vectorFeatures());
    QString found;
    for (const picture::VectorMarker &m : markers) {
        found += QStringLiteral("(%1, %2) ")
                     .arg(m.centre.x() * 15, 0, 'g', 12)
                     .arg(m.centre.y() * 15, 0, 'g', 12);
    }
    QCOMPARE(markers.size(), size_t(centres.size()));
    for (int i = 0; i < centres.size(); ++i) {
        QVERIFY2(near(markers[size_t(i)].centre.x() * 15, centres[i].x(), pdf ? 0.01 : 1e-9) &&
                     near(markers[size_t(i)].centre.y() * 15, centres[i].y(), pdf ? 0.01 : 1e-9),
                 qPrintable(found));
    }
    QCOMPARE(document->vectorFeatures().markerCentres.size(), markers.size());
}

void TestRecordedFeatures::recordingIsBounded() {
    // Ten thousand markers where the recording keeps at most 1 << 20 points: all of them, and
    // a drawing past the limit keeps what came before it.
    QByteArray xml = R"(<svg xmlns="http://www.w3.org/2000/svg" width="1000" height="1000">)";
    for (int i = 0; i < 10000; ++i) {
        // Cells of 10 by 10 in rows of 100: i = 1234 lands at x = 340, y = 120. The gap of 4 keeps
        // the squares apart, and the last one ends at 996, inside the picture.
        xml += QStringLiteral(R"(<rect x="%1" y="%2" width="6" height="6"/>)")
                   .arg(i % 100 * 10)
                   .arg(i / 100 * 10)
                   .toUtf8();
    }
    xml += "</svg>";
    const picture::PictureDocumentPtr document = loadSvg(xml);
    QVERIFY(document);
    QCOMPARE(document->vectorFeatures().shapes.size(), size_t(10000));
    QCOMPARE(document->vectorFeatures().markerCentres.size(), size_t(10000));
}

// The PDF chart draws text, and fonts need a GUI application object, which QTEST_MAIN provides.
QTEST_MAIN(TestRecordedFeatures)
#include "tst_recordedfeatures.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
// The metafile core under both record decoders: the same drawing built as a Windows metafile
// and as an enhanced one is noted as the same shapes, and the two behave alike where they
// once disagreed (condensed fonts, run-length bitmaps cut short).
#include "picture/PictureLoader.h"
#include "picture/emf/EmfDocument.h"
#include "picture/metafile/HandlerTable.h"
#include "picture/metafile/Region.h"
#include "picture/tst_emfbuilder.h"
#include "picture/tst_wmfbuilder.h"
#include "picture/wmf/WmfDocument.h"
#include "picture/wmf/WmfRender.h"

#include <QImage>
#include <QPainter>
#include <QtTest>
#include <atomic>

using testing::colorRef;
using testing::EmfBuilder;
using testing::emfColor;
using testing::WmfBuilder;

namespace {

constexpr quint32 kRedRef = colorRef(255, 0, 0);
constexpr quint32 kBlueRef = colorRef(0, 0, 255);

const char *kindName(picture::DrawnShape::Kind kind) {
    switch (kind) {
    case picture::DrawnShape::Kind::Line:
        return "line";
    case picture::DrawnShape::Kind::Polyline:
        return "polyline";
    case picture::DrawnShape::Kind::Polygon:
        return "polygon";
    case picture::DrawnShape::Kind::Rectangle:
        return "rectangle";
    case picture::DrawnShape::Kind::Ellipse:
        return "ellipse";
    case picture::DrawnShape::Kind::Path:
        return "path";
    case picture::DrawnShape::Kind::Text:
        return "text";
    }
    return "?";
}

// One line per shape: what it is, its box, its colours and pen, its figures and its record.
QString describe(const picture::DrawnShape &shape) {
    QStringList figures;
    for (const std::vector<QPointF> &figure : shape.figures) {
        figures.append(QString::number(figure.size()));
    }
    return QStringLiteral("%1 %2,%3 %4x%5 pen %6/%7 brush %8 figures %9%10 record %11")
        .arg(QLatin1String(kindName(shape.kind)))
        .arg(shape.bounds.x())
        .arg(shape.bounds.y())
        .arg(shape.bounds.width())
        .arg(shape.bounds.height())
        .arg(shape.pen, 8, 16, QLatin1Char('0'))
        .arg(shape.penWidth)
        .arg(shape.brush, 8, 16, QLatin1Char('0'))
        .arg(figures.join(u','))
        .arg(QLatin1String(shape.closed ? " closed" : ""))
        .arg(shape.object);
}

picture::PictureLoadResult load(const QByteArray &bytes) {
    return picture::loadPictureBytes(bytes);
}

// The width of what is drawn in something other than white.
int inkedWidth(const QImage &image) {
    int left = image.width();
    int right = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if ((image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    return right >= left ? right - left + 1 : 0;
}

int countColour(const QImage &image, QRgb colour) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            count += (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF) ? 1 : 0;
        }
    }
    return count;
}

// A run-length (RLE8) bitmap of 40 x 8 pixels, palette black and red, whose stream holds only
// its first two rows of red and then ends, without its end-of-bitmap code.
QByteArray cutOffRleInfo() {
    QByteArray info;
    EmfBuilder::appendDword(info, 40);
    EmfBuilder::appendDword(info, 40);
    EmfBuilder::appendDword(info, 8);
    EmfBuilder::appendWord(info, 1);
    EmfBuilder::appendWord(info, 8);
    EmfBuilder::appendDword(info, 1); // BI_RLE8
    info.append(QByteArray(12, '\0'));
    EmfBuilder::appendDword(info, 2); // two colours
    EmfBuilder::appendDword(info, 0);
    EmfBuilder::appendDword(info, 0x00000000); // black
    EmfBuilder::appendDword(info, 0x00FF0000); // red (blue, green, red, reserved)
    return info;
}

QByteArray cutOffRleBits() {
    return QByteArray::fromHex("28010000"
                               "28010000");
}

QByteArray wmfWithText(int fontWidth) {
    return WmfBuilder()
        .placeable(0, 0, 400, 60, 96)
        .font(-20, 0, "Liberation Sans", 0, fontWidth)
        .select(0)
        .textOut(10, 10, "WWWWWWWWWWWW")
        .end()
        .bytes();
}

QByteArray emfWithText(int fontWidth) {
    return EmfBuilder(400, 60)
        .font(1, -20, QStringLiteral("Liberation Sans"), 0, fontWidth)
        .select(1)
        .textOut(10, 10, QStringLiteral("WWWWWWWWWWWW"))
        .build();
}

// A region of the rectangles (right and bottom exclusive) filled red on a 100 x 100 picture,
// as a Windows metafile (rectangles of the same rows side by side in one scan, at most 16000
// to a scan so that its count fits its word) and as an enhanced one.
QByteArray wmfRegionFill(const std::vector<QRect> &rects) {
    std::vector<WmfBuilder::Scan> scans;
    for (const QRect &rect : rects) {
        const int bottom = rect.top() + rect.height();
        if (scans.empty() || scans.back().top != rect.top() || scans.back().bottom != bottom ||
            scans.back().spans.size() >= 16000) {
            scans.push_back({rect.top(), bottom, {}});
        }
        scans.back().spans.emplace_back(rect.left(), rect.left() + rect.width());
    }
    return WmfBuilder()
        .placeable(0, 0, 100, 100, 96)
        .nullPen()
        .select(0)
        .brush(0, kRedRef)
        .select(1)
        .region(scans)
        .fillRegion(2, 1)
        .rectangle(90, 90, 91, 91) // so that a picture whose region is left out still loads
        .end()
        .bytes();
}

QByteArray emfRegionFill(const std::vector<QRect> &rects) {
    return EmfBuilder(100, 100)
        .brush(1, 0, emfColor(255, 0, 0))
        .fillRegion(rects, 1)
        .rectangle(90, 90, 91, 91)
        .build();
}

} // namespace

class TestMetafileCore : public QObject {
    Q_OBJECT

private slots:
    void notesEachDrawnShape_data();
    void notesEachDrawnShape();
    void honoursCondensedFonts_data();
    void honoursCondensedFonts();
    void leavesOutRunLengthBitmapsCutShort_data();
    void leavesOutRunLengthBitmapsCutShort();
    void stopsWhenTheLoadIsStopped_data();
    void stopsWhenTheLoadIsStopped();
    void endsARenderOnceStopped_data();
    void endsARenderOnceStopped();
    void findsEachRecordsHandler_data();
    void findsEachRecordsHandler();
    void fillsTheUnionOfARegionsRectangles_data();
    void fillsTheUnionOfARegionsRectangles();
    void stopsAUnionWhenTheBudgetIsSpent();
};

void TestMetafileCore::notesEachDrawnShape_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("expected");

    const QString rectangle = QStringLiteral(
        "rectangle 10,10 40x30 pen ffff0000/3 brush ff0000ff figures 4 closed record 4");
    const QString line =
        QStringLiteral("line 10,10 50x10 pen ffff0000/3 brush 00000000 figures 2 record 6");
    QTest::newRow("wmf: rectangle, then a line") << WmfBuilder()
                                                        .placeable(0, 0, 100, 100, 96)
                                                        .pen(0, 3, kRedRef)
                                                        .brush(0, kBlueRef)
                                                        .select(0)
                                                        .select(1)
                                                        .rectangle(10, 10, 50, 40)
                                                        .moveTo(10, 10)
                                                        .lineTo(60, 20)
                                                        .end()
                                                        .bytes()
                                                 << QStringList{rectangle, line};
    QTest::newRow("emf: rectangle, then a line") << EmfBuilder(100, 100)
                                                        .pen(1, 0, 3, emfColor(255, 0, 0))
                                                        .brush(2, 0, emfColor(0, 0, 255))
                                                        .select(1)
                                                        .select(2)
                                                        .rectangle(10, 10, 50, 40)
                                                        .moveTo(10, 10)
                                                        .lineTo(60, 20)
                                                        .build()
                                                 << QStringList{rectangle, line};

    // A null pen: filled only, with the ellipse's own box.
    QTest::newRow("wmf: ellipse without a pen")
        << WmfBuilder()
               .placeable(0, 0, 100, 100, 96)
               .nullPen()
               .brush(0, kBlueRef)
               .select(0)
               .select(1)
               .ellipse(20, 30, 60, 50)
               .end()
               .bytes()
        << QStringList{QStringLiteral("ellipse 20,30 40x20 pen 00000000/0 brush ff0000ff figures "
                                      "%1 closed record 4")};
    QTest::newRow("emf: ellipse without a pen")
        << EmfBuilder(100, 100)
               .select(0x80000008) // NULL_PEN
               .brush(1, 0, emfColor(0, 0, 255))
               .select(1)
               .ellipse(20, 30, 60, 50)
               .build()
        << QStringList{QStringLiteral("ellipse 20,30 40x20 pen 00000000/0 brush ff0000ff figures "
                                      "%1 closed record 3")};
}

void TestMetafileCore::notesEachDrawnShape() {
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, expected);
    const picture::PictureLoadResult result = load(bytes);
    QVERIFY(result.ok());
    const std::vector<picture::DrawnShape> &shapes = result.document->vectorFeatures().shapes;
    QStringList described;
    for (const picture::DrawnShape &shape : shapes) {
        described.append(describe(shape));
    }
    // An ellipse's outline is flattened into as many points as Qt makes of it.
    for (QString &line : expected) {
        if (line.contains(QLatin1String("%1"))) {
            QVERIFY(!shapes.empty());
            QVERIFY(shapes.front().figures.front().size() > 8);
            line = line.arg(shapes.front().figures.front().size());
        }
    }
    QCOMPARE(described, expected);
    // The rectangle's figure is its four corners, exactly as mapped.
    if (shapes.front().kind == picture::DrawnShape::Kind::Rectangle) {
        const std::vector<QPointF> corners{{10, 10}, {50, 10}, {50, 40}, {10, 40}};
        QCOMPARE(shapes.front().figures.front(), corners);
    }
}

void TestMetafileCore::honoursCondensedFonts_data() {
    QTest::addColumn<QByteArray>("normal");
    QTest::addColumn<QByteArray>("condensed");
    QTest::newRow("wmf") << wmfWithText(0) << wmfWithText(4);
    QTest::newRow("emf") << emfWithText(0) << emfWithText(4);
}

void TestMetafileCore::honoursCondensedFonts() {
    QFETCH(QByteArray, normal);
    QFETCH(QByteArray, condensed);
    const picture::PictureLoadResult wide = load(normal);
    const picture::PictureLoadResult narrow = load(condensed);
    QVERIFY(wide.ok());
    QVERIFY(narrow.ok());
    const int wideInk = inkedWidth(wide.image);
    const int narrowInk = inkedWidth(narrow.image);
    qInfo("inked width %d at font width 0, %d at font width 4", wideInk, narrowInk);
    QVERIFY(wideInk > 200);
    // Twelve characters of an average width of 4 pixels, where the font's own are twice that.
    QVERIFY2(narrowInk < wideInk * 6 / 10, "a font of width 4 must draw condensed");
    QVERIFY(narrowInk > 40);
}

void TestMetafileCore::leavesOutRunLengthBitmapsCutShort_data() {
    QTest::addColumn<QByteArray>("bytes");
    // The same bitmap, whole rows of it missing, stretched onto 40 x 8 pixels at (10, 10), with
    // a small rectangle beside it so that the picture draws something.
    QTest::newRow("wmf") << WmfBuilder()
                                .placeable(0, 0, 100, 40, 96)
                                .stretchDib(10, 10, 40, 8, cutOffRleInfo() + cutOffRleBits(), 40, 8)
                                .rectangle(80, 30, 90, 35)
                                .end()
                                .bytes();
    QTest::newRow("emf") << EmfBuilder(100, 40)
                                .stretchDib(QRect(10, 10, 40, 8), QSize(40, 8), cutOffRleInfo(),
                                            cutOffRleBits())
                                .rectangle(80, 30, 90, 35)
                                .build();
}

void TestMetafileCore::leavesOutRunLengthBitmapsCutShort() {
    QFETCH(QByteArray, bytes);
    const picture::PictureLoadResult result = load(bytes);
    QVERIFY(result.ok());
    const QImage bitmapArea = result.image.copy(10, 10, 40, 8);
    QCOMPARE(countColour(bitmapArea, qRgb(255, 0, 0)), 0);
    QCOMPARE(countColour(bitmapArea, qRgb(0, 0, 0)), 0);
}

void TestMetafileCore::stopsWhenTheLoadIsStopped_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("wmf") << WmfBuilder()
                                .placeable(0, 0, 100, 100, 96)
                                .brush(0, kBlueRef)
                                .select(0)
                                .rectangle(10, 10, 50, 40)
                                .end()
                                .bytes();
    QTest::newRow("emf") << EmfBuilder(100, 100)
                                .brush(1, 0, emfColor(0, 0, 255))
                                .select(1)
                                .rectangle(10, 10, 50, 40)
                                .build();
}

void TestMetafileCore::stopsWhenTheLoadIsStopped() {
    QFETCH(QByteArray, bytes);
    const bool wmf = QByteArray(QTest::currentDataTag()) == "wmf";
    const auto loadWith = [&](const std::atomic_bool *stop) {
        return wmf ? picture::wmf::loadWmfDocument(bytes, nullptr, stop)
                   : picture::emf::loadEmfDocument(bytes, nullptr, stop);
    };
    const std::atomic_bool running(false);
    QVERIFY(loadWith(&running));
    // Stopped before its first record: nothing half drawn passes for the picture.
    const std::atomic_bool stopped(true);
    std::optional<picture::PictureRefusal> refusal;
    const picture::PictureDocumentPtr document =
        wmf ? picture::wmf::loadWmfDocument(bytes, &refusal, &stopped)
            : picture::emf::loadEmfDocument(bytes, &refusal, &stopped);
    QVERIFY(!document);
    QVERIFY(refusal.has_value());
}

void TestMetafileCore::endsARenderOnceStopped_data() {
    // A small picture of many XOR fills over all of it: quick to load, long to render large.
    QTest::addColumn<QByteArray>("bytes");
    WmfBuilder wmf;
    wmf.placeable(0, 0, 100, 100, 96)
        .brush(0, kBlueRef)
        .select(0)
        .nullPen()
        .select(1)
        .record(picture::wmf::SetRop2, {7});
    EmfBuilder emf(100, 100);
    emf.brush(1, 0, emfColor(0, 0, 255)).select(1).select(0x80000008).rop2(7);
    for (int i = 0; i < 400; ++i) {
        wmf.rectangle(0, 0, 100, 100);
        emf.rectangle(0, 0, 100, 100);
    }
    QTest::newRow("wmf") << wmf.end().bytes();
    QTest::newRow("emf") << emf.build();
}

void TestMetafileCore::endsARenderOnceStopped() {
    QFETCH(QByteArray, bytes);
    const picture::PictureLoadResult loaded = load(bytes);
    QVERIFY(loaded.ok());
    const picture::PictureDocumentPtr document = loaded.document;
    QVERIFY(!document->renderPart(1, 1, QRect(0, 0, 10, 10)).isNull());
    // Stopped (the view asking for another part meanwhile): the playback itself ends at its
    // first piece of work and the render gives no part.
    const std::atomic_bool stop(true);
    QVERIFY(document->renderPart(20, 20, QRect(0, 0, 2000, 2000), &stop).isNull());
    if (QByteArray(QTest::currentDataTag()) == "wmf") {
        // The part's playback, which renders it, looks at the flag itself.
        const std::optional<picture::wmf::WmfDocument> wmf =
            picture::wmf::WmfDocument::parse(bytes);
        QVERIFY(wmf);
        QImage image(200, 200, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        QCOMPARE(wmf->playPart(painter, QRectF(0, 0, 200, 200), QRectF(0, 0, 10, 10), &stop),
                 picture::wmf::WmfDocument::Playback::Stopped);
        painter.end();
        QCOMPARE(countColour(image, qRgb(255, 255, 255)), 200 * 200);
    }
}

void TestMetafileCore::findsEachRecordsHandler_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("handler"); // 0: none
    QTest::newRow("alone on its low byte") << 0x0103 << 3;
    QTest::newRow("sharing its low byte, first") << 0x0102 << 1;
    QTest::newRow("sharing its low byte, second") << 0x0202 << 2;
    QTest::newRow("absent, on a byte another has") << 0x0203 << 0;
    QTest::newRow("absent, on a shared byte") << 0x0302 << 0;
    QTest::newRow("absent, on a free byte") << 0x0104 << 0;
}

void TestMetafileCore::findsEachRecordsHandler() {
    QFETCH(int, key);
    QFETCH(int, handler);
    using Handler = const int *;
    static const int handlers[] = {0, 1, 2, 3};
    using Entry = picture::metafile::HandlerEntry<quint16, Handler>;
    const picture::metafile::HandlerTable table(std::array{
        Entry{0x0202, &handlers[2]}, Entry{0x0103, &handlers[3]}, Entry{0x0102, &handlers[1]}});
    const Handler found = table.find(quint16(key));
    QCOMPARE(found ? *found : 0, handler);
}

void TestMetafileCore::fillsTheUnionOfARegionsRectangles_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("redInRegion"); // red pixels above row 90

    const std::vector<QRect> overlapping{QRect(10, 0, 30, 30), QRect(30, 20, 30, 30)};
    const std::vector<QRect> disjoint{QRect(10, 10, 20, 20), QRect(60, 60, 30, 20)};
    // Many rectangles that unite into one square: more than a clip may hold, few once united.
    const std::vector<QRect> oneSquare(12000, QRect(10, 10, 40, 40));
    // More rectangles than one union takes: the region is left out whatever they make.
    const std::vector<QRect> tooMany(size_t(picture::metafile::kMaxRegionDataRects) + 1,
                                     QRect(10, 10, 40, 40));
    for (const bool wmf : {true, false}) {
        const auto file = [wmf](const std::vector<QRect> &rects) {
            return wmf ? wmfRegionFill(rects) : emfRegionFill(rects);
        };
        const char *kind = wmf ? "wmf" : "emf";
        QTest::addRow("%s, overlapping rectangles", kind) << file(overlapping) << 900 + 900 - 100;
        QTest::addRow("%s, disjoint rectangles", kind) << file(disjoint) << 400 + 600;
        QTest::addRow("%s, 12000 rectangles of one square", kind) << file(oneSquare) << 1600;
        QTest::addRow("%s, rectangles past what a union takes", kind) << file(tooMany) << 0;
    }
}

void TestMetafileCore::fillsTheUnionOfARegionsRectangles() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, redInRegion);
    const picture::PictureLoadResult result = load(bytes);
    QVERIFY(result.ok());
    QCOMPARE(result.image.size(), QSize(100, 100));
    QCOMPARE(countColour(result.image.copy(0, 0, 100, 90), qRgb(255, 0, 0)), redInRegion);
}

void TestMetafileCore::stopsAUnionWhenTheBudgetIsSpent() {
    // Scattered overlapping squares: the merges, not the rectangles taken in, are the work.
    std::vector<QRect> rects;
    QRegion expected;
    for (int i = 0; i < 5000; ++i) {
        rects.emplace_back((i * 7919) % 2000, (i * 104729) % 2000, 30, 30);
        expected += rects.back();
    }
    const qint64 takingIn = qint64(rects.size()) * picture::metafile::kRegionRectCost;

    picture::metafile::WorkBudget enough;
    const std::optional<QRegion> united = picture::metafile::uniteRects(rects, enough);
    QVERIFY(united);
    QCOMPARE(*united, expected);
    QVERIFY(enough.spent() > takingIn);

    picture::metafile::WorkBudget onlyTheInput(nullptr, takingIn);
    QVERIFY(!picture::metafile::uniteRects(rects, onlyTheInput));
    QVERIFY(onlyTheInput.exhausted());
}

QTEST_MAIN(TestMetafileCore)
#include "tst_metafilecore.moc"

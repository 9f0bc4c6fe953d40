// SPDX-License-Identifier: GPL-3.0-or-later
// Hostile metafiles: every fault the player guards against, as a row that names the file, what
// must come of it (a picture or a refusal) and the pixels that show the guard did its job.
#include "picture/wmf/WmfRender.h"
#include "tst_wmffaultfiles.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QtTest>

using picture::PictureRefusal;
using picture::wmf::renderWmf;

namespace {

int countRed(const QImage &image) {
    int red = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            red += (line[x] & 0xFFFFFF) == 0xFF0000 ? 1 : 0;
        }
    }
    return red;
}

bool isRed(const QImage &image, const QPoint &at) {
    return (image.pixel(at) & 0xFFFFFF) == 0xFF0000;
}

} // namespace

class TestWmfFaults : public QObject {
    Q_OBJECT

private slots:
    void hostileFile_data();
    void hostileFile();
};

void TestWmfFaults::hostileFile_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("error"); // a PictureRefusal, or -1 for none
    QTest::addColumn<QList<QPoint>>("red");
    QTest::addColumn<QList<QPoint>>("white");
    QTest::addColumn<int>("redCount"); // -1: not counted

    using namespace testing;
    const int none = -1;
    const int tooComplex = int(PictureRefusal::TooComplex);

    // Regions of unbounded complexity: a clip past the limits is dropped, so the strips cut out
    // before it was dropped are drawn; the strips cut out after it still hold.
    QTest::addRow("clip of too many rectangles is dropped, later cuts still clip")
        << clipOfTooManyRectangles() << none << QList<QPoint>{{4, 10}, {500, 75}}
        << QList<QPoint>{{500, 50 * 299 + 25}} << -1;
    QTest::addRow("clip of too many rows of rectangles is dropped")
        << clipOfTooManySpans() << none << QList<QPoint>{{3, 10}, {3, 15990}}
        << QList<QPoint>{{2 * 1499 + 1, 10}} << -1;
    QTest::addRow("clip changes after an opaque fill still clip")
        << clipChangesAfterAnOpaqueFill() << none << QList<QPoint>{{3, 10}, {600, 15000}}
        << QList<QPoint>{{4, 10}, {3 * 199 + 1, 15000}} << -1;
    // Scans out of order, overlapping and reversed make the union of the good ones.
    QTest::addRow("region of disordered scans is their union")
        << regionOfDisorderedScans() << none
        << QList<QPoint>{{5, 5}, {65, 25}, {35, 45}, {15, 70}, {85, 79}}
        << QList<QPoint>{{75, 5}, {5, 45}, {45, 70}, {50, 90}, {95, 55}} << 4100;
    QTest::addRow("two-band clip with y up keeps both bands")
        << twoBandClipWithYUp() << none << QList<QPoint>{{50, 85}, {50, 35}}
        << QList<QPoint>{{50, 50}, {50, 5}, {50, 95}} << 2000;
    // Mapping that reaches infinity or zero is held finite; the picture still loads.
    QTest::addRow("window extent scaled to nothing")
        << windowExtentScaledToNothing() << none << QList<QPoint>{} << QList<QPoint>{{5, 5}} << -1;
    QTest::addRow("viewport extent scaled to infinity")
        << viewportExtentScaledToInfinity() << none << QList<QPoint>{} << QList<QPoint>{{5, 5}}
        << -1;
    // Work nobody counted: past the budget the file is refused, not drawn in part.
    QTest::addRow("fill region over and over is refused")
        << fillRegionOverAndOver() << tooComplex << QList<QPoint>{} << QList<QPoint>{} << -1;
    QTest::addRow("frame region over and over is refused")
        << frameRegionOverAndOver() << tooComplex << QList<QPoint>{} << QList<QPoint>{} << -1;
    QTest::addRow("select clip region over and over is refused")
        << selectClipRegionOverAndOver() << tooComplex << QList<QPoint>{} << QList<QPoint>{} << -1;
    QTest::addRow("largest picture inverted over and over is refused")
        << invertedOverAndOver() << tooComplex << QList<QPoint>{} << QList<QPoint>{} << -1;
    QTest::addRow("a hundred thousand strings are drawn")
        << textOverAndOver() << none << QList<QPoint>{} << QList<QPoint>{} << -1;
    QTest::addRow("thousands of face names are drawn")
        << thousandsOfFaceNames() << none << QList<QPoint>{} << QList<QPoint>{} << -1;
    QTest::addRow("thousands of font sizes are drawn")
        << thousandsOfFontSizes() << none << QList<QPoint>{} << QList<QPoint>{} << -1;
}

void TestWmfFaults::hostileFile() {
    QFETCH(QByteArray, file);
    QFETCH(int, error);
    QFETCH(QList<QPoint>, red);
    QFETCH(QList<QPoint>, white);
    QFETCH(int, redCount);

    QString message;
    std::optional<PictureRefusal> kind;
    const QImage image = renderWmf(file, &message, &kind);
    QCOMPARE(kind ? int(*kind) : -1, error);
    QCOMPARE(image.isNull(), error != -1);
    QCOMPARE(message.isEmpty(), error == -1);
    for (const QPoint &at : red) {
        QVERIFY2(isRed(image, at), qPrintable(QStringLiteral("(%1, %2)").arg(at.x()).arg(at.y())));
    }
    for (const QPoint &at : white) {
        QVERIFY2(!isRed(image, at), qPrintable(QStringLiteral("(%1, %2)").arg(at.x()).arg(at.y())));
    }
    if (redCount >= 0) {
        QCOMPARE(countRed(image), redCount);
    }
}

QTEST_MAIN(TestWmfFaults)
#include "tst_wmffaults.moc"

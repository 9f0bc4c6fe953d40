// SPDX-License-Identifier: GPL-3.0-or-later
// SVG drawings: natural size from their units, refusals with a reason, no file outside the
// drawing ever read, and sharp re-renders of any part at any zoom.
#include "picture/PictureRefusal.h"
#include "picture/SvgDocument.h"
#include "picture/SvgSanitizer.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

using picture::PictureDocumentPtr;
using picture::PictureRefusal;

// Needed at global scope, so that the enum can be a column type in the data tables and be fetched
// with QFETCH.
Q_DECLARE_METATYPE(PictureRefusal)

namespace {

// The loader's reason for a refusal, or nothing.
QString reasonOf(const std::optional<picture::PictureRefused> &why) {
    // The empty string for no refusal lets the result go straight into a failure message or a
    // comparison, without a check at each call.
    return why ? why->reason : QString();
}

QByteArray readFixture(const QString &name) {
    QFile file(QStringLiteral(QUORVANE_TEST_DATA "/svg/") + name);
    if (!file.open(QIODevice::ReadOnly)) {
        // Unreadable files come back as empty bytes, which the loader refuses as malformed XML.
        return QByteArray();
    }
    return file.readAll();
}

QByteArray svgOfSize(const QByteArray &attributes) {
    // The attributes go into the root element as they are, so a row controls width, height and
    // viewBox completely, and may leave them all out.
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" " + attributes +
           "><rect x=\"1\" y=\"1\" width=\"2\" height=\"2\"/></svg>";
}

QByteArray pngBytes(const QColor &colour) {
    // One flat colour in a lossless format: however far the picture is stretched, any pixel inside
    // it can be compared exactly with that colour.
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// An SVG whose only content is an <image> of 100 x 100 pixels with the given reference.
QByteArray svgWithImage(const QByteArray &href) {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" "
           "xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"100\" height=\"100\">"
           "<image x=\"0\" y=\"0\" width=\"100\" height=\"100\" xlink:href=\"" +
           href + "\"/></svg>";
}

QImage drawn(const picture::PictureDocument &document, const QSize &size, const QRectF &source) {
    QImage image(size, QImage::Format_RGB32);
    // Grey is neither the white of the page nor a colour the tests look for, so a spot that draw()
    // leaves untouched cannot pass as drawn.
    image.fill(Qt::gray);
    QPainter painter(&image);
    // The target is the whole image and source is in the drawing's own units, so the zoom is size
    // divided by source: 64 pixels for 8 units draw at 8x.
    document.draw(painter, QRectF(QPointF(0, 0), QSizeF(size)), source);
    return image;
}

} // namespace

class TestSvgDocument : public QObject {
    Q_OBJECT

private slots:
    void naturalSizeFollowsUnits_data() {
        QTest::addColumn<QByteArray>("attributes");
        QTest::addColumn<QSize>("size");
        QTest::addRow("bare numbers are pixels")
            << QByteArray("width=\"200\" height=\"100\"") << QSize(200, 100);
        QTest::addRow("px") << QByteArray("width=\"30px\" height=\"20px\"") << QSize(30, 20);
        // 72 pt make one inch, which is 96 pixels; the 36 pt of the height make 48. The rows below
        // rest on the same inch: 6 pc, 25.4 mm and 2.54 cm are one inch each.
        QTest::addRow("pt at 96 dpi")
            << QByteArray("width=\"72pt\" height=\"36pt\"") << QSize(96, 48);
        QTest::addRow("pc") << QByteArray("width=\"6pc\" height=\"3pc\"") << QSize(96, 48);
        QTest::addRow("mm") << QByteArray("width=\"25.4mm\" height=\"50.8mm\"") << QSize(96, 192);
        QTest::addRow("cm") << QByteArray("width=\"2.54cm\" height=\"1.27cm\"") << QSize(96, 48);
        QTest::addRow("in") << QByteArray("width=\"2in\" height=\"0.5in\"") << QSize(192, 48);
        QTest::addRow("viewBox only") << QByteArray("viewBox=\"0 0 320 240\"") << QSize(320, 240);
        // Only the last two viewBox numbers give the size. The origin at (10, 10) must not be
        // added to it or taken from it.
        QTest::addRow("percentages take the viewBox")
            << QByteArray("width=\"100%\" height=\"100%\" viewBox=\"10 10 64 48\"")
            << QSize(64, 48);
        // The missing side follows from the viewBox: 400 × 100 / 200 = 200. The commas check the
        // other separator that a viewBox may use.
        QTest::addRow("width and the viewBox's proportions")
            << QByteArray("width=\"400\" viewBox=\"0,0,200,100\"") << QSize(400, 200);
        // The unit is converted first, 1 in to 96 pixels, and the width then follows as 96 × 50 /
        // 100 = 48.
        QTest::addRow("height and the viewBox's proportions")
            << QByteArray("height=\"1in\" viewBox=\"0 0 50 100\"") << QSize(48, 96);
        // This sits exactly on the limit for one side; the refusal table has 16385, the first
        // whole number past it.
        QTest::addRow("largest allowed")
            << QByteArray("width=\"16384\" height=\"64\"") << QSize(16384, 64);
    }

    void naturalSizeFollowsUnits() {
        QFETCH(QByteArray, attributes);
        QFETCH(QSize, size);
        std::optional<picture::PictureRefused> why;
        const PictureDocumentPtr document = picture::loadSvgDocument(svgOfSize(attributes), &why);
        QVERIFY2(document, qPrintable(reasonOf(why)));
        QCOMPARE(document->size(), size);
        QVERIFY(document->isVector());
        // The format has no alpha channel: the drawing is already laid on its white page, which
        // the colour checks in the other tests rely on.
        QCOMPARE(document->image().format(), QImage::Format_RGB32);
    }

    void goodFileShowsItsDrawing_data() {
        QTest::addColumn<QString>("file");
        QTest::addRow("plain") << QStringLiteral("chart.svg");
        QTest::addRow("compressed") << QStringLiteral("chart.svgz");
    }

    // Both files go through the same checks, so the compressed one must be recognised, unpacked
    // and drawn like the plain one.
    void goodFileShowsItsDrawing() {
        QFETCH(QString, file);
        const QByteArray bytes = readFixture(file);
        QVERIFY(picture::looksLikeSvg(bytes));
        std::optional<picture::PictureRefused> why;
        const PictureDocumentPtr document = picture::loadSvgDocument(bytes, &why);
        QVERIFY2(document, qPrintable(reasonOf(why)));
        QCOMPARE(document->size(), QSize(200, 100));
        const QImage &image = document->image();
        QCOMPARE(image.pixelColor(5, 5), QColor(Qt::white));
        // The red marker at (60, 60) and the black axis at x = 20.
        QVERIFY(image.pixelColor(60, 60).red() > 200 && image.pixelColor(60, 60).green() < 60);
        // A lightness limit instead of exact black leaves room for a line whose edges are smoothed
        // into the neighbouring columns.
        QVERIFY(image.pixelColor(20, 50).lightness() < 140);
    }

    void badFileIsRefusedWithAReason_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("errorKind");
        QTest::addColumn<PictureRefusal>("refusal");
        QTest::addRow("truncated") << readFixture(QStringLiteral("truncated.svg"))
                                   << QStringLiteral("malformed XML") << PictureRefusal::Malformed;
        QTest::addRow("size past the limit")
            << readFixture(QStringLiteral("bomb-size.svg")) << QStringLiteral("too large")
            << PictureRefusal::TooLarge;
        // The area is tiny here, so the limit on a single side has to catch it.
        QTest::addRow("one side past 16384")
            << svgOfSize("width=\"16385\" height=\"10\"") << QStringLiteral("too large")
            << PictureRefusal::TooLarge;
        // At 4 bytes a pixel, 16384 × 16384 is exactly 1 GiB. Only the 0.6 takes this past the
        // limit, so the fraction must not be dropped before the check.
        QTest::addRow("area past 1 GiB") << svgOfSize("width=\"16384\" height=\"16384.6\"")
                                         << QStringLiteral("too large") << PictureRefusal::TooLarge;
        QTest::addRow("compressed bomb") << readFixture(QStringLiteral("bomb.svgz"))
                                         << QStringLiteral("too large") << PictureRefusal::TooLarge;
        // The first 200 bytes keep the gzip header, so the data is still taken for compressed and
        // fails while unpacking, with a reason different from that of bad XML.
        QTest::addRow("compressed and cut short")
            << readFixture(QStringLiteral("chart.svgz")).left(200)
            << QStringLiteral("damaged compression") << PictureRefusal::Malformed;
        QTest::addRow("a PNG") << pngBytes(Qt::red) << QStringLiteral("malformed XML")
                               << PictureRefusal::Malformed;
        // This one is well-formed XML with another root, which is why the refusal is NotThisKind
        // and not Malformed.
        QTest::addRow("other XML")
            << readFixture(QStringLiteral("not-svg.xml")) << QStringLiteral("not an SVG drawing")
            << PictureRefusal::NotThisKind;
        QTest::addRow("plain text")
            << QByteArray("svg") << QStringLiteral("malformed XML") << PictureRefusal::Malformed;
        QTest::addRow("empty") << QByteArray() << QStringLiteral("malformed XML")
                               << PictureRefusal::Malformed;
        QTest::addRow("no size at all") << svgOfSize("")
                                        << QStringLiteral("no size: relative or missing width "
                                                          "and height, no viewBox")
                                        << PictureRefusal::Empty;
        // A zero written in the file counts as an unusable number, and so does an unknown unit.
        // Compare the 0.2 further down, which is a usable number but leaves no whole pixel and is
        // refused as Empty.
        QTest::addRow("zero width")
            << svgOfSize("width=\"0\" height=\"10\"") << QStringLiteral("no usable width or height")
            << PictureRefusal::Malformed;
        QTest::addRow("unknown unit")
            << svgOfSize("width=\"10furlongs\" height=\"10\"")
            << QStringLiteral("no usable width or height") << PictureRefusal::Malformed;
        QTest::addRow("smaller than a pixel")
            << svgOfSize("width=\"0.2\" height=\"10\"") << QStringLiteral("empty size")
            << PictureRefusal::Empty;
    }

    void badFileIsRefusedWithAReason() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, errorKind);
        QFETCH(PictureRefusal, refusal);
        std::optional<picture::PictureRefused> why;
        QVERIFY(!picture::loadSvgDocument(bytes, &why));
        QCOMPARE(reasonOf(why), errorKind);
        // Reading why is allowed here because of the line before: a missing refusal gives an empty
        // reason, which equals none of the expected ones, and QCOMPARE then leaves the function.
        QCOMPARE(why->refusal, refusal);
    }

    void sniffsByContent_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("svg");
        QTest::addRow("svg element") << svgOfSize("width=\"1\" height=\"1\"") << true;
        // The byte order mark, the declaration and the comment all have to be skipped before the
        // first element is judged.
        QTest::addRow("after a declaration and comment")
            << QByteArray("\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<!-- drawn -->\n<svg/>") << true;
        // The root may carry a namespace prefix, so looking for the text "<svg" at the start would
        // not be enough.
        QTest::addRow("prefixed") << QByteArray("<s:svg xmlns:s=\"http://www.w3.org/2000/svg\"/>")
                                  << true;
        QTest::addRow("gzip") << readFixture(QStringLiteral("chart.svgz")) << true;
        QTest::addRow("a PNG") << pngBytes(Qt::red) << false;
        // The tag is in there, but text stands before it, so finding it anywhere in the bytes must
        // not count.
        QTest::addRow("text mentioning svg") << QByteArray("an <svg> file") << false;
        QTest::addRow("empty") << QByteArray() << false;
    }

    void sniffsByContent() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, svg);
        QCOMPARE(picture::looksLikeSvg(bytes), svg);
    }

    // Qt SVG reads an <image> from any path it names; the drawing must show none of it.
    void localFileIsNeverRead_data() {
        QTest::addColumn<QString>("reference");
        QTest::addColumn<bool>("readByQt");
        // %1 becomes the temporary directory. The second column says whether Qt SVG on its own
        // reads the file; where it does, the test first proves that the reference really leads to
        // the red picture.
        QTest::addRow("absolute path") << QStringLiteral("%1/secret.png") << true;
        QTest::addRow("relative path") << QStringLiteral("secret.png") << true;
        // This looks like a reference to an element inside the drawing, yet a file of that very
        // name lies in the current directory.
        QTest::addRow("fragment that is a file name") << QStringLiteral("#secret.png") << true;
        QTest::addRow("file URL") << QStringLiteral("file://%1/secret.png") << false;
        // The reference begins with the same letters as a data: URL but is a relative path, so a
        // check for "data" without the colon would let it through.
        QTest::addRow("name starting with data") << QStringLiteral("data/secret.png") << false;
    }

    void localFileIsNeverRead() {
        QFETCH(QString, reference);
        QFETCH(bool, readByQt);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("data")));
        // Every name the references can lead to gets a red picture, so a read of any of them would
        // show as red in the middle.
        for (const QString &name : {QStringLiteral("secret.png"), QStringLiteral("data/secret.png"),
                                    QStringLiteral("#secret.png")}) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(pngBytes(Qt::red));
        }
        const QString previous = QDir::currentPath();
        // The relative references resolve against the current directory, so it has to be the one
        // with the red pictures while both renderers load the drawing.
        QDir::setCurrent(dir.path());
        const QByteArray svg = svgWithImage(reference.contains(QLatin1String("%1"))
                                                ? reference.arg(dir.path()).toUtf8()
                                                : reference.toUtf8());
        // Shown as Qt SVG alone would show it (through its image plugin): the local picture
        // is read.
        const QImage unsafe = QImage::fromData(svg, "SVG");
        std::optional<picture::PictureRefused> why;
        const PictureDocumentPtr document = picture::loadSvgDocument(svg, &why);
        // The old directory is restored before the first check below. A failing check returns at
        // once and would otherwise leave the tests after it in a temporary directory that is gone.
        QDir::setCurrent(previous);
        if (readByQt) {
            QCOMPARE(unsafe.pixelColor(50, 50), QColor(Qt::red));
        }
        QVERIFY2(document, qPrintable(reasonOf(why)));
        // The drawing is accepted and only the picture is left out: the middle of the <image>
        // shows the white page, also in the rows that Qt SVG does not read.
        QCOMPARE(document->image().pixelColor(50, 50), QColor(Qt::white));
    }

    void embeddedPictureIsShownButNotAnEmbeddedDrawing() {
        const QByteArray picture = "data:image/png;base64," + pngBytes(Qt::red).toBase64();
        const PictureDocumentPtr withPicture = picture::loadSvgDocument(svgWithImage(picture));
        QVERIFY(withPicture);
        // Pictures held in the file itself must survive the cleaning; refusing every <image> would
        // pass the test above but fail here.
        QCOMPARE(withPicture->image().pixelColor(50, 50), QColor(Qt::red));

        // An embedded drawing would be drawn by a second renderer, which reads local files.
        const QByteArray inner = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" "
                                 "height=\"8\"><rect width=\"8\" height=\"8\" fill=\"red\"/>"
                                 "</svg>";
        const QByteArray outer = svgWithImage("data:image/svg+xml;base64," + inner.toBase64());
        // Qt SVG alone does show the inner drawing, so the white expected below comes from the
        // loader and not from a broken sample.
        QCOMPARE(QImage::fromData(outer, "SVG").pixelColor(50, 50), QColor(Qt::red));
        const PictureDocumentPtr withDrawing = picture::loadSvgDocument(outer);
        QVERIFY(withDrawing);
        QCOMPARE(withDrawing->image().pixelColor(50, 50), QColor(Qt::white));
    }

    void externalEntityIsNotFollowed() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QFile secret(dir.filePath(QStringLiteral("secret.txt")));
        QVERIFY(secret.open(QIODevice::WriteOnly));
        secret.write("SECRET");
        // Closing writes the text out, so that an entity that was followed would really find it.
        secret.close();
        const QByteArray svg = "<?xml version=\"1.0\"?>\n<!DOCTYPE svg [<!ENTITY secret SYSTEM \"" +
                               secret.fileName().toUtf8() +
                               "\">]>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" "
                               "height=\"40\"><text x=\"0\" y=\"30\" font-size=\"30\">&secret;"
                               "</text></svg>";
        std::optional<picture::PictureRefused> why;
        const PictureDocumentPtr document = picture::loadSvgDocument(svg, &why);
        QVERIFY2(document, qPrintable(reasonOf(why)));
        QImage white(document->size(), QImage::Format_RGB32);
        white.fill(Qt::white);
        // The whole picture is compared, as a resolved entity would leave black letters somewhere
        // in it. The drawing is still accepted, with the text simply missing.
        QCOMPARE(document->image(), white);
    }

    // Qt SVG would play this colour change by the clock (red from the start); the picture
    // shows the drawing's still state.
    void animationIsNotPlayed() {
        // The animation runs from red to red for 1000 seconds, so the control below sees red
        // whatever moment it is drawn at. The blue fill is the still state.
        const QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" "
                               "height=\"10\"><rect width=\"10\" height=\"10\" fill=\"blue\">"
                               "<animateColor attributeName=\"fill\" from=\"red\" to=\"red\" "
                               "begin=\"0s\" dur=\"1000s\"/></rect></svg>";
        QCOMPARE(QImage::fromData(svg, "SVG").pixelColor(5, 5), QColor(Qt::red));
        const PictureDocumentPtr document = picture::loadSvgDocument(svg);
        QVERIFY(document);
        QCOMPARE(document->image().pixelColor(5, 5), QColor(Qt::blue));
    }

    // A plotting program's markers: a <use> of content that paints in currentColor is drawn
    // in the colour in force at the <use>, its own or its group's, as SVG defines it; content
    // with a colour of its own keeps it, and with no colour anywhere currentColor is black.
    void markersTakeTheColourOfTheirUse_data() {
        QTest::addColumn<QPoint>("centre");
        QTest::addColumn<QColor>("colour");
        // The points are the middles of the markers in the fixture, where no smoothed edge touches
        // the colour, so it can be compared exactly.
        QTest::addRow("colour on the use") << QPoint(20, 20) << QColor(148, 0, 211);
        QTest::addRow("the same colour, a second marker") << QPoint(60, 20) << QColor(148, 0, 211);
        QTest::addRow("colour of the group around the use")
            << QPoint(100, 20) << QColor(255, 140, 0);
        QTest::addRow("colour in the use's style") << QPoint(140, 20) << QColor(0, 158, 115);
        QTest::addRow("no colour anywhere") << QPoint(20, 70) << QColor(Qt::black);
        // This marker guards against too much replacement: its content names its own blue, which
        // the colour handed down must not override.
        QTest::addRow("content with a colour of its own") << QPoint(60, 70) << QColor(0, 0, 255);
    }

    void markersTakeTheColourOfTheirUse() {
        QFETCH(QPoint, centre);
        QFETCH(QColor, colour);
        const PictureDocumentPtr document =
            picture::loadSvgDocument(readFixture(QStringLiteral("gnuplot-markers.svg")));
        QVERIFY(document);
        QCOMPARE(document->image().pixelColor(centre), colour);
        // Only the markers are there: the white between them stays white.
        QCOMPARE(document->image().pixelColor(centre + QPoint(0, 12)), QColor(Qt::white));
        // Drawn again at another zoom, the colour is the same.
        const QImage zoomed =
            drawn(*document, QSize(400, 200), QRectF(QPointF(0, 0), QSizeF(document->size())));
        // The coordinates double with the picture: the middle at (60, 70) is looked up at (120,
        // 140).
        QCOMPARE(zoomed.pixelColor(centre * 2), colour);
    }

    // Colours that would need more copies than the file holds are left as Qt SVG draws them,
    // so a hostile file cannot grow without bound.
    void manyColouredUsesStayWithinTheFile() {
        // The 2000 spaces make the group costly to copy. With a copy for each of the 1000 uses
        // below, the result would pass 2 MB, while the file itself has about 40 KB.
        QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" "
                         "xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"10\" "
                         "height=\"10\"><defs><g id=\"m\" fill=\"currentColor\">" +
                         QByteArray(2000, ' ') + "<rect width=\"1\" height=\"1\"/></g></defs>";
        for (int i = 0; i < 1000; ++i) {
            // Each use gets a colour of its own, from 100000 to 1003e7 in hexadecimal, so no two
            // of them could share one recoloured copy.
            svg +=
                "<use xlink:href=\"#m\" color=\"#" + QByteArray::number(0x100000 + i, 16) + "\"/>";
        }
        svg += "</svg>";
        const picture::SanitizedSvg sanitized = picture::sanitizeSvg(svg);
        QVERIFY(!sanitized.refused);
        // The bound grows with the input, here to roughly 120 KB, so what is checked is the ratio
        // and not a fixed size.
        QVERIFY(sanitized.xml.size() < 3 * svg.size());
    }

    // A part re-rendered at 8x is the same as that part of the whole drawing at 8x.
    void partialRenderMatchesFullRender() {
        const PictureDocumentPtr document =
            picture::loadSvgDocument(readFixture(QStringLiteral("chart.svg")));
        QVERIFY(document);
        const QImage full =
            drawn(*document, document->size() * 8, QRectF(QPointF(0, 0), QSizeF(document->size())));
        const QRect part(50, 20, 40, 50);
        const QImage partial = drawn(*document, part.size() * 8, QRectF(part));
        // The part becomes 320 × 400 pixels, compared with the same area cut from the full render
        // at (400, 160). Scale and offset are whole numbers, so the edges are smoothed alike and
        // the match can be exact.
        QCOMPARE(partial, full.copy(QRect(part.topLeft() * 8, part.size() * 8)));
    }

    // A line a quarter pixel wide is grey at 100 % and solid at 3200 %: drawn again, not blown up.
    void zoomedLinesStaySharp() {
        const PictureDocumentPtr document = picture::loadSvgDocument(
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"20\">"
            "<line x1=\"0\" y1=\"10\" x2=\"40\" y2=\"10\" stroke=\"black\" "
            "stroke-width=\"0.25\"/></svg>");
        QVERIFY(document);
        // The line covers 9.875 to 10.125, an eighth of row 9 and an eighth of row 10, so both are
        // only a light grey.
        QVERIFY(document->image().pixelColor(20, 9).lightness() > 150);
        QVERIFY(document->image().pixelColor(20, 10).lightness() > 150);
        // Two units on 64 pixels are 32x. The line then reaches from (9.875 - 9) × 32 = 28 to 36,
        // which makes row 32 black and rows 27 and 37, just outside it, pure white. An enlarged
        // bitmap would be grey there.
        const QImage zoomed = drawn(*document, QSize(64, 64), QRectF(19, 9, 2, 2));
        QCOMPARE(zoomed.pixelColor(32, 32), QColor(Qt::black));
        QCOMPARE(zoomed.pixelColor(32, 27), QColor(Qt::white));
        QCOMPARE(zoomed.pixelColor(32, 37), QColor(Qt::white));
    }

    void drawsAtTheDevicePixelRatio() {
        const PictureDocumentPtr document =
            picture::loadSvgDocument(readFixture(QStringLiteral("chart.svg")));
        QVERIFY(document);
        // The image has 160 × 160 real pixels but counts as 80 × 80 for the painter. Drawing 20
        // units on it must use all the real pixels, 8 for each unit, just like the plain image
        // below.
        QImage highDpi(QSize(80, 80) * 2, QImage::Format_RGB32);
        highDpi.setDevicePixelRatio(2);
        highDpi.fill(Qt::gray);
        {
            // The inner block ends the painter before the image is changed and compared.
            QPainter painter(&highDpi);
            document->draw(painter, QRectF(0, 0, 80, 80), QRectF(50, 20, 20, 20));
        }
        QImage plain = drawn(*document, QSize(160, 160), QRectF(50, 20, 20, 20));
        highDpi.setDevicePixelRatio(1);
        QCOMPARE(highDpi, plain);
    }

    void clipboardSvgIsTakenAsADrawing() {
        QMimeData data;
        // The reason is filled in beforehand to show that the loader clears it: no document
        // together with no reason means that there was no drawing to take, not that one was
        // refused.
        std::optional<picture::PictureRefused> why =
            picture::PictureRefused{PictureRefusal::Malformed, QStringLiteral("unchanged")};
        QVERIFY(!picture::loadSvgFromMimeData(data, &why));
        QVERIFY(!why);

        data.setImageData(QImage(4, 4, QImage::Format_RGB32));
        QVERIFY(!picture::loadSvgFromMimeData(data, &why));
        QVERIFY(!why);

        // The plain image set above is still in the data, so this also shows that the drawing is
        // found beside it.
        data.setData(picture::svgMimeType(), readFixture(QStringLiteral("chart.svg")));
        const PictureDocumentPtr document = picture::loadSvgFromMimeData(data, &why);
        QVERIFY2(document, qPrintable(reasonOf(why)));
        QVERIFY(document->isVector());
        QCOMPARE(document->size(), QSize(200, 100));

        // A broken drawing is refused with its reason, although the clipboard still holds a usable
        // image.
        data.setData(picture::svgMimeType(), "<svg");
        QVERIFY(!picture::loadSvgFromMimeData(data, &why));
        QCOMPARE(reasonOf(why), QStringLiteral("malformed XML"));
        QCOMPARE(why->refusal, PictureRefusal::Malformed);
    }

    // Hostile files and what the fuzz target found: each is refused with a reason or shown,
    // and a zoomed part of it drawn, without a fault.
    void hostileFileIsRefusedOrShown_data() {
        QTest::addColumn<QString>("path");
        const QDir findings(QStringLiteral(QUORVANE_TEST_DATA "/fuzz/svg"));
        const QFileInfoList files = findings.entryInfoList(QDir::Files, QDir::Name);
        // A missing or empty directory would leave nothing to test, so it counts as a failure. Any
        // file added to the directory becomes a row by itself.
        QVERIFY(!files.isEmpty());
        for (const QFileInfo &file : files) {
            QTest::newRow(qPrintable(file.fileName())) << file.filePath();
        }
    }

    void hostileFileIsRefusedOrShown() {
        QFETCH(QString, path);
        QFile input(path);
        QVERIFY(input.open(QIODevice::ReadOnly));
        const QByteArray bytes = input.readAll();
        std::optional<picture::PictureRefused> why;
        const PictureDocumentPtr document = picture::loadSvgDocument(bytes, &why);
        // Either outcome will do, but a null document without a reason is a failure.
        QVERIFY(document || why.has_value());
        if (document) {
            // Eight units around the middle are drawn at 8x. For a drawing smaller than that the
            // area reaches past its edges: 1 × 1 gives a left edge of -3.5, so draw() must cope
            // with a source outside the drawing.
            const QSizeF middle = QSizeF(document->size()) / 2;
            drawn(*document, QSize(64, 64), QRectF(middle.width() - 4, middle.height() - 4, 8, 8));
        }
    }
};

// Unlike the buffer test, this one needs an application object, since text in the drawings is laid
// out with the fonts of Qt GUI.
QTEST_MAIN(TestSvgDocument)
#include "tst_svgdocument.moc"

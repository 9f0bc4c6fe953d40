// SPDX-License-Identifier: GPL-3.0-or-later
// PDF files: pages, sizes at 96 dpi, refusals with a reason, thumbnails, and re-renders of
// only the part shown that stay sharp at any zoom.
#include "picture/PdfDocument.h"
#include "picture/PictureRefusal.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTest>

using picture::PdfFile;
using picture::PictureDocumentPtr;
using picture::PictureRefusal;

// Loads PDF fixtures into memory, opens them through PdfFile and checks the pages by size and by
// single pixels at places worked out from the drawing. open() and page() report a refusal through
// an optional, which reasonOf() turns into text for comparisons and failure messages. drawn()
// paints a source rectangle, given in page pixels at 96 dpi, into an image of another size, and
// that is how the tests zoom. The tests share no state, so any one can run alone. The metatype
// declared here lets PictureRefusal be a column type in the data tables.
Q_DECLARE_METATYPE(PictureRefusal)

namespace {

// The loader's reason for a refusal, or nothing.
QString reasonOf(const std::optional<picture::PictureRefused> &why) {
    return why ? why->reason : QString();
}

// A fixture that cannot be read gives empty bytes. open() refuses those as "not a PDF file", so a
// missing fixture fails its test with that reason.
QByteArray readFixture(const QString &name) {
    QFile file(QStringLiteral(QUORVANE_TEST_DATA "/pdf/") + name);
    if (!file.open(QIODevice::ReadOnly)) {
        return QByteArray();
    }
    return file.readAll();
}

QByteArray pngBytes() {
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Null when either the file or its first page is refused, with the reason dropped. The PdfFile
// ends with this call, so the page returned must be able to draw without it.
PictureDocumentPtr firstPage(const QString &fixture) {
    const std::optional<PdfFile> file = PdfFile::open(readFixture(fixture));
    return file ? file->page(0) : nullptr;
}

// The scale is size divided by the size of source: 64 x 64 from an 8 x 8 source is a zoom of 8.
// The grey ground differs from the white, red and black the tests look for, so a place that draw()
// leaves unpainted is not mistaken for paper or ink.
QImage drawn(const picture::PictureDocument &document, const QSize &size, const QRectF &source) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::gray);
    QPainter painter(&image);
    document.draw(painter, QRectF(QPointF(0, 0), QSizeF(size)), source);
    return image;
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot with a partner ending in
// _data runs once per row of that partner's table.
class TestPdfDocument : public QObject {
    Q_OBJECT

private slots:
    void pageShowsAtNinetySixDpi() {
        const QByteArray bytes = readFixture(QStringLiteral("one-page.pdf"));
        QVERIFY(picture::looksLikePdf(bytes));
        std::optional<picture::PictureRefused> why;
        const std::optional<PdfFile> file = PdfFile::open(bytes, &why);
        QVERIFY2(file, qPrintable(reasonOf(why)));
        QCOMPARE(file->pageCount(), 1);
        const PictureDocumentPtr page = file->page(0, &why);
        QVERIFY2(page, qPrintable(reasonOf(why)));
        QVERIFY(page->isVector());
        // 144 x 72 points.
        QCOMPARE(page->size(), QSize(192, 96));
        // RGB32 has no transparency, so the paper has to be painted white; the next check reads it
        // near the corner.
        QCOMPARE(page->image().format(), QImage::Format_RGB32);
        QCOMPARE(page->image().pixelColor(2, 2), QColor(Qt::white));
        // The red square from (60, 30) to (72, 42) points, y upwards.
        const QColor square = page->image().pixelColor(88, 48);
        // At 4/3 pixels a point the square covers 80 to 96 across. The page is 72 points high, so
        // it also covers 30 to 42 points from the top, or 40 to 56 pixels, and (88, 48) is its
        // middle.
        QVERIFY(square.red() > 200 && square.green() < 60 && square.blue() < 60);
    }

    void everyPageHasItsOwnSize() {
        std::optional<picture::PictureRefused> why;
        const std::optional<PdfFile> file =
            PdfFile::open(readFixture(QStringLiteral("three-pages.pdf")), &why);
        QVERIFY2(file, qPrintable(reasonOf(why)));
        QCOMPARE(file->pageCount(), 3);
        // The pages are 144 x 72, 72 x 144 and 144 x 144 points, times 96 / 72. Three different
        // shapes show a mix-up of index or of width and height.
        const QList<QSize> sizes = {QSize(192, 96), QSize(96, 192), QSize(192, 192)};
        for (int index = 0; index < 3; ++index) {
            // The size told by the file and the size of the page loaded from it must agree.
            QCOMPARE(file->pageSize(index), sizes[index]);
            const PictureDocumentPtr page = file->page(index, &why);
            QVERIFY2(page, qPrintable(reasonOf(why)));
            QCOMPARE(page->size(), sizes[index]);
        }
        // Page 2 has blue bars, page 3 green ones.
        QVERIFY(file->page(1)->image().pixelColor(26, 170).blue() > 200);
        // Row 170 exists on pages 2 and 3, which are both 192 pixels high, but not on page 1 with
        // its 96.
        QVERIFY(file->page(2)->image().pixelColor(26, 170).green() > 100);
    }

    // Turned a quarter clockwise by its /Rotate entry: shown upright as every viewer shows it.
    void rotatedPageShowsTurned() {
        const PictureDocumentPtr page = firstPage(QStringLiteral("rotated.pdf"));
        QVERIFY(page);
        // The unturned page is 192 x 96; a quarter turn swaps the sides.
        QCOMPARE(page->size(), QSize(96, 192));
        // A clockwise quarter turn takes pixel (x, y) to (95 - y, x) on a page 96 high, so the
        // middle of the square moves from (88, 48) to (47, 88).
        const QColor square = page->image().pixelColor(47, 88);
        QVERIFY(square.red() > 200 && square.green() < 60 && square.blue() < 60);
        // Drawing a part goes from page pixels back to the file's own coordinates, so the turn
        // must hold there too. The source rectangle lies wholly inside the turned square.
        const QImage zoomed = drawn(*page, QSize(64, 64), QRectF(43, 84, 8, 8));
        QCOMPARE(zoomed.pixelColor(32, 32), QColor(Qt::red));
    }

    void thumbnailsFitTheirBox() {
        const std::optional<PdfFile> file =
            PdfFile::open(readFixture(QStringLiteral("three-pages.pdf")));
        QVERIFY(file);
        // The page keeps its shape and the tighter side of the box decides: 192 x 96 into 64 x 64
        // scales by 1/3 to 64 x 32. In the 100 x 50 box below, the height limits the square page
        // to 50 x 50.
        QCOMPARE(file->thumbnail(0, QSize(64, 64)).size(), QSize(64, 32));
        QCOMPARE(file->thumbnail(1, QSize(64, 64)).size(), QSize(32, 64));
        QCOMPARE(file->thumbnail(2, QSize(100, 50)).size(), QSize(50, 50));
        // An index outside the pages, on either side, gives a null image.
        QVERIFY(file->thumbnail(3, QSize(64, 64)).isNull());
        QVERIFY(file->thumbnail(-1, QSize(64, 64)).isNull());
    }

    // A page over 16 million pixels is rendered in bands; the seam at row 4096 must not show.
    void largePageIsWhole() {
        const PictureDocumentPtr page = firstPage(QStringLiteral("big-page.pdf"));
        QVERIFY(page);
        QCOMPARE(page->size(), QSize(4096, 4200));
        // The square spans 3866.67 to 4133.33 px from the top.
        for (const int row : {3900, 4095, 4096, 4130}) {
            // Rows 4095 and 4096 lie on the two sides of the seam; 3900 and 4130 are near the ends
            // of the square, so a band that is shifted or missing changes at least one of them.
            QCOMPARE(page->image().pixelColor(200, row), QColor(Qt::red));
        }
        // Just below the square and, in the next check, beside it at the seam: the second band
        // must hold the right paper as well as the right ink.
        QCOMPARE(page->image().pixelColor(200, 4150), QColor(Qt::white));
        QCOMPARE(page->image().pixelColor(500, 4096), QColor(Qt::white));
    }

    void badFileIsRefusedWithAReason_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("errorKind");
        QTest::addColumn<PictureRefusal>("refusal");
        QTest::addRow("truncated")
            << readFixture(QStringLiteral("truncated.pdf"))
            << QStringLiteral("cut short: no end-of-file marker") << PictureRefusal::Malformed;
        QTest::addRow("locked by a password")
            << readFixture(QStringLiteral("locked.pdf")) << QStringLiteral("locked by a password")
            << PictureRefusal::Malformed;
        // This file gets past the check for the end marker and is refused only because it yields
        // no pages, hence Empty and not Malformed.
        QTest::addRow("damaged") << readFixture(QStringLiteral("damaged.pdf"))
                                 << QStringLiteral("no pages") << PictureRefusal::Empty;
        QTest::addRow("a PNG") << pngBytes() << QStringLiteral("not a PDF file")
                               << PictureRefusal::NotThisKind;
        QTest::addRow("empty") << QByteArray() << QStringLiteral("not a PDF file")
                               << PictureRefusal::NotThisKind;
        // Header and end marker are both present with nothing between them, so the reason is
        // "damaged" and not the one for a file cut short.
        QTest::addRow("only a header") << QByteArray("%PDF-1.4\n%%EOF\n")
                                       << QStringLiteral("damaged") << PictureRefusal::Malformed;
    }

    void badFileIsRefusedWithAReason() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, errorKind);
        QFETCH(PictureRefusal, refusal);
        std::optional<picture::PictureRefused> why;
        QVERIFY(!PdfFile::open(bytes, &why));
        // Compared before why is dereferenced below: without a refusal reasonOf() gives an empty
        // string, which no row expects, and QCOMPARE leaves the function there.
        QCOMPARE(reasonOf(why), errorKind);
        QCOMPARE(why->refusal, refusal);
    }

    void badPageIsRefusedWithAReason_data() {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("errorKind");
        QTest::addColumn<PictureRefusal>("refusal");
        // The file opens and only the page is refused. At 200 inches a side it would be 19200 x
        // 19200 pixels, about 1.47 billion bytes at four bytes a pixel.
        QTest::addRow("page claims more than the limit")
            << QStringLiteral("bomb-page.pdf") << 0 << QStringLiteral("too large")
            << PictureRefusal::TooLarge;
        // Indexes start at 0, so 3 is the first one past the end of three pages.
        QTest::addRow("past the last page")
            << QStringLiteral("three-pages.pdf") << 3 << QStringLiteral("no such page")
            << PictureRefusal::NotThisKind;
        QTest::addRow("before the first page")
            << QStringLiteral("three-pages.pdf") << -1 << QStringLiteral("no such page")
            << PictureRefusal::NotThisKind;
    }

    void badPageIsRefusedWithAReason() {
        QFETCH(QString, fixture);
        QFETCH(int, index);
        QFETCH(QString, errorKind);
        QFETCH(PictureRefusal, refusal);
        // Opening must succeed in every row; otherwise the refusal would come from the file and
        // not from the page.
        const std::optional<PdfFile> file = PdfFile::open(readFixture(fixture));
        QVERIFY(file);
        std::optional<picture::PictureRefused> why;
        QVERIFY(!file->page(index, &why));
        QCOMPARE(reasonOf(why), errorKind);
        QCOMPARE(why->refusal, refusal);
    }

    // Encrypted only against changes and copying, as publishers' papers often are: it opens in
    // every viewer without a question, so it opens here too.
    void fileProtectedOnlyAgainstChangesOpens() {
        std::optional<picture::PictureRefused> why;
        const std::optional<PdfFile> file =
            PdfFile::open(readFixture(QStringLiteral("protected.pdf")), &why);
        QVERIFY2(file, qPrintable(reasonOf(why)));
        const PictureDocumentPtr page = file->page(0, &why);
        QVERIFY2(page, qPrintable(reasonOf(why)));
        // Pixel for pixel the same as the page without protection, which shows that the content
        // was decrypted and not merely that a page came back.
        QCOMPARE(page->image(), firstPage(QStringLiteral("one-page.pdf"))->image());
    }

    void sniffsByContent_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("pdf");
        QTest::addRow("header first") << QByteArray("%PDF-1.7\n") << true;
        // The header may start late but must lie within the first 1024 bytes: here it takes up
        // bytes 1000 to 1007, in the next row it starts at byte 1024.
        QTest::addRow("header after some junk") << QByteArray(1000, ' ') + "%PDF-1.4" << true;
        QTest::addRow("header too late") << QByteArray(1024, ' ') + "%PDF-1.4" << false;
        QTest::addRow("a PNG") << pngBytes() << false;
        QTest::addRow("empty") << QByteArray() << false;
    }

    void sniffsByContent() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, pdf);
        QCOMPARE(picture::looksLikePdf(bytes), pdf);
    }

    // A part re-rendered at 8x is the same as that part of the whole page rendered at 8x.
    void partialRenderMatchesFullRender() {
        const PictureDocumentPtr page = firstPage(QStringLiteral("one-page.pdf"));
        QVERIFY(page);
        const QImage full =
            drawn(*page, page->size() * 8, QRectF(QPointF(0, 0), QSizeF(page->size())));
        // This part holds the whole red square, 80 to 96 by 40 to 56, so edges are compared and
        // not just blank paper.
        const QRect part(70, 30, 40, 30);
        const QImage partial = drawn(*page, part.size() * 8, QRectF(part));
        // In the full render the part starts at (560, 240) and measures 320 x 240. Exact equality
        // needs both renders to place their edges on the same pixel grid.
        QCOMPARE(partial, full.copy(QRect(part.topLeft() * 8, part.size() * 8)));
    }

    // The frame's bottom edge is 1 pt (1.33 px) wide: one pixel row at 100 %, and at 3200 %
    // a band about 42.7 pixels high, not the 32 of that row blown up.
    void zoomedLinesStaySharp() {
        const PictureDocumentPtr page = firstPage(QStringLiteral("one-page.pdf"));
        QVERIFY(page);
        // Two by three page pixels become 64 x 96, a zoom of 32 both ways.
        const QImage zoomed = drawn(*page, QSize(64, 96), QRectF(49, 81, 2, 3));
        int dark = 0;
        for (int y = 0; y < zoomed.height(); ++y) {
            dark += zoomed.pixelColor(32, y).lightness() < 128 ? 1 : 0;
        }
        // The line is 4/3 * 32 = 42.7 rows high; the range leaves room for the blended rows at its
        // two edges.
        QVERIFY2(dark >= 41 && dark <= 44, qPrintable(QString::number(dark)));
        QCOMPARE(zoomed.pixelColor(32, 20), QColor(Qt::white));
        QCOMPARE(zoomed.pixelColor(32, 50), QColor(Qt::black));
        QCOMPARE(zoomed.pixelColor(32, 85), QColor(Qt::white));
    }

    void drawsAtTheDevicePixelRatio() {
        const PictureDocumentPtr page = firstPage(QStringLiteral("one-page.pdf"));
        QVERIFY(page);
        // 160 x 160 real pixels that the painter addresses as 80 x 80 because of the ratio of 2.
        QImage highDpi(QSize(80, 80) * 2, QImage::Format_RGB32);
        highDpi.setDevicePixelRatio(2);
        highDpi.fill(Qt::gray);
        {
            // The painter has to be gone before the image is changed and compared below.
            QPainter painter(&highDpi);
            page->draw(painter, QRectF(0, 0, 80, 80), QRectF(80, 40, 20, 20));
        }
        const QImage plain = drawn(*page, QSize(160, 160), QRectF(80, 40, 20, 20));
        // Comparing images takes their pixel ratio into account, so it is set back to the 1 of the
        // plain image.
        highDpi.setDevicePixelRatio(1);
        QCOMPARE(highDpi, plain);
    }

    void documentKeepsTheFileOpen() {
        PictureDocumentPtr page;
        {
            // Both the PdfFile and the fixture's bytes are gone after this block, so the page
            // alone must keep alive what it draws from.
            const std::optional<PdfFile> file =
                PdfFile::open(readFixture(QStringLiteral("three-pages.pdf")));
            QVERIFY(file);
            page = file->page(2);
        }
        QVERIFY(page);
        // A zoom of 4 asks for a fresh render after the file object has ended; reading image()
        // would not show that.
        const QImage zoomed = drawn(*page, QSize(40, 40), QRectF(20, 100, 10, 10));
        QVERIFY(zoomed.pixelColor(20, 20).green() > 100);
    }

    // Hostile files and what the fuzz target found: each is refused with a reason or shown,
    // and a zoomed part of it drawn, without a fault.
    void hostileFileIsRefusedOrShown_data() {
        QTest::addColumn<QString>("path");
        const QDir findings(QStringLiteral(QUORVANE_TEST_DATA "/fuzz/pdf"));
        const QFileInfoList files = findings.entryInfoList(QDir::Files, QDir::Name);
        // An empty or missing folder fails here instead of passing with no rows.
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
        const std::optional<PdfFile> file = PdfFile::open(bytes, &why);
        QVERIFY(file || why.has_value());
        // Two pages per file keep the run short. The test on file comes first, since pageCount()
        // needs an opened file.
        for (int index = 0; file && index < std::min(file->pageCount(), 2); ++index) {
            // The result is ignored because a null thumbnail is allowed here; the call just has to
            // return.
            file->thumbnail(index, QSize(96, 96));
            const PictureDocumentPtr page = file->page(index, &why);
            QVERIFY(page || why.has_value());
            if (page) {
                // Eight page pixels around the middle, enlarged eight times. On a page 4 pixels
                // wide the rectangle runs from -2 to 6, so drawing must also cope with a source
                // that reaches past the page.
                const QSizeF middle = QSizeF(page->size()) / 2;
                drawn(*page, QSize(64, 64), QRectF(middle.width() - 4, middle.height() - 4, 8, 8));
            }
        }
    }
};

QTEST_MAIN(TestPdfDocument)
#include "tst_pdfdocument.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
// The loader tells every kind by its content and hands back the kind's own document: metafiles,
// SVG and PDF pages as vector documents that draw themselves again, the raster kinds as
// bitmaps; a PDF of several pages waits for the page to be chosen; each vector kind's refusals
// get the same two messages as a bitmap's.
#include "picture/PictureLoader.h"
#include "tst_emfbuilder.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>

using namespace picture;

namespace {

// Hands whole files as bytes to the picture loader and checks which of three outcomes comes back:
// a document with its image, PDF pages waiting for a choice, or a refusal with a message. Fixtures
// come from the test data folder and small charts are built in code. ok() and needsPageChoice()
// are tested before the document or the pages are used, because each outcome fills different parts
// of the result. The last tests cover SVG from the clipboard and a load that is told to stop.
QByteArray dataFile(const QString &relative) {
    QFile file(QStringLiteral(QUORVANE_TEST_DATA "/") + relative);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The red rectangle fills the 80 x 60 picture, so the drawing test is sure to find pixels that are
// not white.
QByteArray emfChart() {
    return testing::EmfBuilder(80, 60)
        .brush(1, 0, testing::emfColor(255, 0, 0))
        .select(1)
        .rectangle(0, 0, 80, 60)
        .build();
}

// The raster counterpart: a bitmap that is expected not to be a vector document, a clipboard input
// that is not SVG, and the file for the stop test.
QByteArray pngChart() {
    QImage image(30, 20, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

class TestPictureDispatch : public QObject {
    Q_OBJECT

private slots:
    void eachKindGetsItsDocument_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("vector");

        QTest::addRow("emf") << emfChart() << QSize(80, 60) << true;
        QTest::addRow("svg") << dataFile(QStringLiteral("svg/chart.svg")) << QSize(200, 100)
                             << true;
        // The same size as the plain file, since the compressed form must unpack to the same
        // drawing.
        QTest::addRow("compressed svg")
            << dataFile(QStringLiteral("svg/chart.svgz")) << QSize(200, 100) << true;
        // 144 x 72 points at 96 dpi.
        QTest::addRow("one-page pdf")
            << dataFile(QStringLiteral("pdf/one-page.pdf")) << QSize(192, 96) << true;
        QTest::addRow("png") << pngChart() << QSize(30, 20) << false;
    }

    void eachKindGetsItsDocument() {
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, size);
        QFETCH(bool, vector);
        // dataFile() gives empty bytes for a file it cannot read; this tells a missing fixture
        // apart from a loader that refuses.
        QVERIFY(!bytes.isEmpty());

        const picture::PictureLoadResult result = picture::loadPictureBytes(bytes);
        // Must come before the lines below, which dereference the document.
        QVERIFY2(result.ok(), qPrintable(picture::refusalMessage(result.refusal)));
        QVERIFY(!result.needsPageChoice());
        QCOMPARE(result.document->size(), size);
        QCOMPARE(result.image.size(), size);
        QCOMPARE(result.document->isVector(), vector);
        // The document draws itself at twice the size, as the zoom asks.
        QImage twice(size * 2, QImage::Format_RGB32);
        // White ground, so that any other colour found later must have come from draw().
        twice.fill(Qt::white);
        QPainter painter(&twice);
        result.document->draw(painter, QRectF(QPointF(), QSizeF(size * 2)),
                              QRectF(QPointF(), QSizeF(size)));
        // Painting has to be finished before the pixels are read.
        painter.end();
        bool drawn = false;
        for (int y = 0; y < twice.height() && !drawn; ++y) {
            for (int x = 0; x < twice.width() && !drawn; ++x) {
                // One pixel that is not white is enough and ends both loops. RGB32 pixels read
                // back as opaque, so they can be compared with qRgb().
                drawn = twice.pixel(x, y) != qRgb(255, 255, 255);
            }
        }
        QVERIFY(drawn);
    }

    void severalPagesWaitForTheChoice() {
        const picture::PictureLoadResult result =
            picture::loadPictureBytes(dataFile(QStringLiteral("pdf/three-pages.pdf")));
        // Waiting for a page is neither success nor error: ok() is false, yet the message is
        // empty, so a caller has to ask needsPageChoice() before it reports a failure.
        QVERIFY(!result.ok());
        QVERIFY(picture::refusalMessage(result.refusal).isEmpty());
        QVERIFY(result.needsPageChoice());
        QCOMPARE(result.pages->pageCount(), 3);

        // The second page is 72 x 144 points.
        const picture::PictureLoadResult second = loadPdfPage(*result.pages, 1);
        QVERIFY2(second.ok(), qPrintable(picture::refusalMessage(second.refusal)));
        QCOMPARE(second.document->size(), QSize(96, 192));
        QVERIFY(second.document->isVector());
        // Indexes start at 0, so 3 is one past the last page and must be refused rather than
        // replaced by another page.
        QVERIFY(!picture::loadPdfPage(*result.pages, 3).ok());
    }

    void refusalsGetTheLoadMessages_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("error");
        // The expected texts come from the loader's own functions, so these rows check which
        // message is chosen and not its wording.
        const QString unreadable = picture::pictureLoadErrorText();
        const QString tooLarge = picture::pictureTooLargeErrorText();

        QByteArray emf = emfChart();
        QTest::addRow("emf cut short") << emf.left(emf.size() / 2) << unreadable;
        QTest::addRow("emf claiming 100000 pixels a side")
            << testing::EmfBuilder(100000, 100000).rectangle(0, 0, 10, 10).build() << tooLarge;
        QTest::addRow("svg cut short")
            << dataFile(QStringLiteral("svg/truncated.svg")) << unreadable;
        QTest::addRow("svg claiming 100000 pixels a side")
            << dataFile(QStringLiteral("svg/bomb-size.svg")) << tooLarge;
        QTest::addRow("xml that is no svg")
            << dataFile(QStringLiteral("svg/not-svg.xml")) << unreadable;
        QTest::addRow("pdf cut short")
            << dataFile(QStringLiteral("pdf/truncated.pdf")) << unreadable;
        // PdfFile gives different reasons for a damaged, a cut and a locked file; here they all
        // come down to the one unreadable message.
        QTest::addRow("damaged pdf") << dataFile(QStringLiteral("pdf/damaged.pdf")) << unreadable;
        QTest::addRow("pdf locked by a password")
            << dataFile(QStringLiteral("pdf/locked.pdf")) << unreadable;
        // 200 inches at 96 dpi is 19200 pixels a side. The file has a single page, so the refusal
        // comes at once and no choice of page is offered.
        QTest::addRow("pdf page of 200 inches a side")
            << dataFile(QStringLiteral("pdf/bomb-page.pdf")) << tooLarge;
        // A gzip signature followed by data that does not unpack. The length is given because the
        // fourth byte is zero and would otherwise end the string; 12 also takes in the literal's
        // closing zero.
        QTest::addRow("gzip that holds no svg")
            << QByteArray("\x1f\x8b\x08\x00garbage", 12) << unreadable;
    }

    void refusalsGetTheLoadMessages() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, error);
        QVERIFY(!bytes.isEmpty());
        const picture::PictureLoadResult result = picture::loadPictureBytes(bytes);
        QVERIFY(!result.ok());
        // Without this check a file waiting for its page would also pass as not ok.
        QVERIFY(!result.needsPageChoice());
        QVERIFY(result.document == nullptr);
        QCOMPARE(picture::refusalMessage(result.refusal), error);
    }

    void clipboardSvgIsTheDrawing() {
        const picture::PictureLoadResult result =
            picture::loadClipboardSvg(dataFile(QStringLiteral("svg/chart.svg")));
        QVERIFY2(result.ok(), qPrintable(picture::refusalMessage(result.refusal)));
        QVERIFY(result.document->isVector());
        QCOMPARE(result.document->size(), QSize(200, 100));
        QCOMPARE(
            picture::refusalMessage(
                picture::loadClipboardSvg(dataFile(QStringLiteral("svg/bomb-size.svg"))).refusal),
            picture::pictureTooLargeErrorText());
        // A PNG is refused here although loadPictureBytes() opens the same bytes: this entry takes
        // SVG and nothing else.
        QCOMPARE(picture::refusalMessage(picture::loadClipboardSvg(pngChart()).refusal),
                 picture::pictureLoadErrorText());
    }

    void stopBetweenReadingAndDecodingRefuses() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("chart.png"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(pngChart());
        // Closing writes out what is still buffered, so the loader sees the whole file.
        file.close();
        const std::atomic_bool go{false};
        const std::atomic_bool stop{true};
        // The load with the flag down shows that the file itself is good, so the refusal on the
        // next line can only come from the raised flag.
        QVERIFY(picture::loadPictureFile(path, &go).ok());
        QVERIFY(!picture::loadPictureFile(path, &stop).ok());
    }
};

QTEST_MAIN(TestPictureDispatch)
#include "tst_picturedispatch.moc"

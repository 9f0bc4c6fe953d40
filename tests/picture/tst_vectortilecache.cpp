// SPDX-License-Identifier: GPL-3.0-or-later
// Re-renders of a vector picture: only what the device and clip show (with a margin of half
// that), within the pixel budget however far it is zoomed, and kept for repaints and small
// moves at the same scale.
#include "picture/PictureLimits.h"
#include "picture/PictureLoader.h"
#include "picture/VectorTileCache.h"
#include "tst_emfbuilder.h"
#include "tst_wmfbuilder.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTest>

using picture::VectorTileCache;

namespace {

struct Request {
    double scaleX;
    double scaleY;
    QRect pixels;
};

// Records every render asked for and answers with white tiles, or a token pixel when the
// tile would be large.
class RecordingRender {
public:
    VectorTileCache::Render function() {
        return [this](double scaleX, double scaleY, const QRect &pixels) {
            requests.append({scaleX, scaleY, pixels});
            QImage tile(pixels.width() * qint64(pixels.height()) > 1 << 20 ? QSize(1, 1)
                                                                           : pixels.size(),
                        QImage::Format_RGB32);
            tile.fill(Qt::white);
            return tile;
        };
    }
    QList<Request> requests;
};

// A loaded document that counts the renders asked of it and passes everything on.
class CountingDocument final : public picture::PictureDocument {
public:
    explicit CountingDocument(picture::PictureDocumentPtr inner) : m_inner(std::move(inner)) {}
    const QImage &image() const override { return m_inner->image(); }
    bool isVector() const override { return m_inner->isVector(); }
    void draw(QPainter &painter, const QRectF &target, const QRectF &source) const override {
        m_inner->draw(painter, target, source);
    }
    QImage renderPart(double scaleX, double scaleY, const QRect &pixels,
                      const std::atomic_bool *stop = nullptr) const override {
        ++renders;
        return m_inner->renderPart(scaleX, scaleY, pixels, stop);
    }
    mutable int renders = 0;

private:
    picture::PictureDocumentPtr m_inner;
};

QByteArray dataFile(const QString &relative) {
    QFile file(QStringLiteral(QUORVANE_TEST_DATA "/") + relative);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QImage natural(const QSize &size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::blue);
    return image;
}

} // namespace

class TestVectorTileCache : public QObject {
    Q_OBJECT

private slots:
    void rendersOnlyWhatTheDeviceShows() {
        VectorTileCache cache;
        RecordingRender render;
        QImage device(100, 80, QImage::Format_RGB32);
        QPainter painter(&device);
        // The whole 192 x 96 picture at 3200 %, shifted so its part from (10, 5) is on show.
        const QImage picture = natural(QSize(192, 96));
        cache.draw(painter, QRectF(-320, -160, 192 * 32, 96 * 32), QRectF(0, 0, 192, 96), picture,
                   render.function());
        QCOMPARE(render.requests.size(), 1);
        QCOMPARE(render.requests[0].scaleX, 32.0);
        QCOMPARE(render.requests[0].pixels, QRect(320, 160, 100, 80).adjusted(-50, -40, 50, 40));
    }

    void rendersOnlyWhatTheClipShows() {
        VectorTileCache cache;
        RecordingRender render;
        QImage device(100, 100, QImage::Format_RGB32);
        QPainter painter(&device);
        painter.setClipRect(QRect(10, 20, 30, 40));
        cache.draw(painter, QRectF(0, 0, 800, 800), QRectF(0, 0, 100, 100),
                   natural(QSize(100, 100)), render.function());
        QCOMPARE(render.requests.size(), 1);
        // The clip's 30 x 40 pixels and half that around them, within the picture.
        QCOMPARE(render.requests[0].pixels, QRect(0, 0, 55, 80));
    }

    void repaintAtTheSameScaleRendersNothing() {
        VectorTileCache cache;
        RecordingRender render;
        QImage device(100, 100, QImage::Format_RGB32);
        QPainter painter(&device);
        const QImage picture = natural(QSize(100, 100));
        cache.draw(painter, QRectF(0, 0, 800, 800), QRectF(0, 0, 100, 100), picture,
                   render.function());
        // A crosshair's strip of the same view.
        painter.setClipRect(QRect(0, 50, 100, 1));
        cache.draw(painter, QRectF(0, 0, 800, 800), QRectF(0, 0, 100, 100), picture,
                   render.function());
        QCOMPARE(render.requests.size(), 1);
        painter.setClipping(false);
        // Moved by 20 device pixels: still within the margin.
        cache.draw(painter, QRectF(-20, -20, 800, 800), QRectF(0, 0, 100, 100), picture,
                   render.function());
        QCOMPARE(render.requests.size(), 1);
        cache.draw(painter, QRectF(-200, -200, 800, 800), QRectF(0, 0, 100, 100), picture,
                   render.function());
        QCOMPARE(render.requests.size(), 2);
        cache.draw(painter, QRectF(0, 0, 400, 400), QRectF(0, 0, 100, 100), picture,
                   render.function());
        QCOMPARE(render.requests.size(), 3);
        QCOMPARE(render.requests[2].scaleX, 4.0);
    }

    void atOneHundredPercentDrawsThePictureItself() {
        VectorTileCache cache;
        RecordingRender render;
        QImage device(50, 50, QImage::Format_RGB32);
        device.fill(Qt::black);
        QPainter painter(&device);
        cache.draw(painter, QRectF(0, 0, 50, 50), QRectF(10, 10, 50, 50), natural(QSize(100, 100)),
                   render.function());
        painter.end();
        QVERIFY(render.requests.isEmpty());
        QCOMPARE(device.pixelColor(25, 25), QColor(Qt::blue));
    }

    // A device of billions of pixels (a PDF page at 9600 dpi) gets a coarser render within
    // the budget, never one of its own size.
    void hugeDeviceStaysWithinTheBudget() {
        VectorTileCache cache;
        RecordingRender render;
        QBuffer output;
        output.open(QIODevice::WriteOnly);
        QPdfWriter writer(&output);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setResolution(9600);
        QPainter painter(&writer);
        const QRectF whole(0, 0, writer.width(), writer.height());
        cache.draw(painter, whole, QRectF(0, 0, 200, 300), natural(QSize(200, 300)),
                   render.function());
        painter.end();
        QCOMPARE(render.requests.size(), 1);
        const QRect pixels = render.requests[0].pixels;
        QVERIFY2(qint64(pixels.width()) * pixels.height() <=
                     picture::kMaxVectorRenderPixels + pixels.width() + pixels.height() + 1,
                 qPrintable(QStringLiteral("%1 x %2").arg(pixels.width()).arg(pixels.height())));
        QVERIFY(pixels.width() > 4000);
    }

    // A source of a billionth of a pixel: the scale is held where the picture's pixels still
    // fit an int, and the render is drawn enlarged.
    void extremeZoomIsHeldWithinRange() {
        VectorTileCache cache;
        RecordingRender render;
        QImage device(64, 64, QImage::Format_RGB32);
        QPainter painter(&device);
        cache.draw(painter, QRectF(0, 0, 64, 64), QRectF(50, 50, 1e-9, 1e-9),
                   natural(QSize(100, 100)), render.function());
        QCOMPARE(render.requests.size(), 1);
        QCOMPARE(render.requests[0].scaleX, picture::kMaxVectorScaledSide / 100);
        QCOMPARE(render.requests[0].pixels.size(), QSize(1, 1));
    }

    // Metafiles, SVG drawings and PDF pages alike: a view's one cache renders the part it
    // shows once, a repaint at that scale renders nothing, and what is shown is the document's
    // own render of that part.
    void everyVectorKindIsDrawnThroughTheOneCache_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addRow("wmf") << testing::WmfBuilder()
                                    .placeable(0, 0, 100, 100, 96)
                                    .brush(0, testing::colorRef(255, 0, 0))
                                    .select(0)
                                    .rectangle(2, 2, 30, 25)
                                    .end()
                                    .bytes();
        QTest::addRow("emf") << testing::EmfBuilder(80, 60)
                                    .brush(1, 0, testing::emfColor(255, 0, 0))
                                    .select(1)
                                    .rectangle(2, 2, 30, 25)
                                    .build();
        QTest::addRow("svg") << dataFile(QStringLiteral("svg/chart.svg"));
        QTest::addRow("pdf") << dataFile(QStringLiteral("pdf/one-page.pdf"));
    }

    void everyVectorKindIsDrawnThroughTheOneCache() {
        QFETCH(QByteArray, bytes);
        const picture::PictureLoadResult loaded = picture::loadPictureBytes(bytes);
        QVERIFY(loaded.ok());
        QVERIFY(loaded.document->isVector());
        const CountingDocument document(loaded.document);
        const QRectF whole(QPointF(0, 0), QSizeF(document.size()));
        const QRectF zoomed(QPointF(0, 0), QSizeF(document.size()) * 4);
        VectorTileCache cache;
        QImage device(100, 80, QImage::Format_RGB32);
        device.fill(Qt::black);
        QPainter painter(&device);
        cache.draw(painter, zoomed, whole, document);
        QCOMPARE(document.renders, 1);
        painter.setClipRect(QRect(0, 40, 100, 1));
        cache.draw(painter, zoomed, whole, document);
        QCOMPARE(document.renders, 1);
        painter.end();
        const QImage own = loaded.document->renderPart(4, 4, QRect(0, 0, 100, 80));
        QCOMPARE(device, own.convertToFormat(device.format()));
        QVERIFY(device.pixelColor(0, 0) != QColor(Qt::black));
    }

    // In the background mode the draw shows the picture at 100 %, scaled, at once (never
    // nothing), the render of what is seen comes first, then its margin, and once they are in
    // the view shows the document's own render; a render whose stop flag is set gives nothing.
    void everyVectorKindRendersInTheBackground_data() {
        everyVectorKindIsDrawnThroughTheOneCache_data();
    }

    void everyVectorKindRendersInTheBackground() {
        QFETCH(QByteArray, bytes);
        const picture::PictureLoadResult loaded = picture::loadPictureBytes(bytes);
        QVERIFY(loaded.ok());
        const auto document = std::make_shared<CountingDocument>(loaded.document);
        const QRectF whole(QPointF(0, 0), QSizeF(document->size()));
        const QRectF zoomed(QPointF(0, 0), QSizeF(document->size()) * 4);
        VectorTileCache cache;
        QList<QRectF> ready;
        cache.renderInBackground([&ready](const QRectF &area) { ready.append(area); });
        QImage device(100, 80, QImage::Format_RGB32);
        device.fill(Qt::black);
        {
            QPainter painter(&device);
            cache.draw(painter, zoomed, whole, picture::PictureDocumentPtr(document));
        }
        QVERIFY(cache.rendering());
        QVERIFY(!cache.seenIsSharp());
        QImage standIn(100, 80, QImage::Format_RGB32);
        standIn.fill(Qt::black);
        {
            QPainter painter(&standIn);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(QRectF(0, 0, 100, 80), document->image(), QRectF(0, 0, 25, 20));
        }
        QCOMPARE(device, standIn);

        QTRY_VERIFY(!cache.rendering());
        QCOMPARE(document->renders, 2);
        QCOMPARE(ready.size(), 2);
        QCOMPARE(ready.first(), QRectF(0, 0, 100, 80)); // what is seen, first
        QVERIFY(ready.last().contains(ready.first()));
        {
            QPainter painter(&device);
            cache.draw(painter, zoomed, whole, picture::PictureDocumentPtr(document));
        }
        QCOMPARE(document->renders, 2);
        QVERIFY(!cache.rendering());
        const QImage own = loaded.document->renderPart(4, 4, QRect(0, 0, 100, 80));
        QCOMPARE(device, own.convertToFormat(device.format()));

        const std::atomic_bool stop = true;
        QVERIFY(loaded.document->renderPart(4, 4, QRect(0, 0, 100, 80), &stop).isNull());
    }

    void clearedCacheRendersAgain() {
        VectorTileCache cache;
        RecordingRender render;
        QImage device(100, 100, QImage::Format_RGB32);
        QPainter painter(&device);
        const QImage picture = natural(QSize(100, 100));
        cache.draw(painter, QRectF(0, 0, 800, 800), QRectF(0, 0, 100, 100), picture,
                   render.function());
        cache.clear();
        cache.draw(painter, QRectF(0, 0, 800, 800), QRectF(0, 0, 100, 100), picture,
                   render.function());
        QCOMPARE(render.requests.size(), 2);
    }

    void drawingOnceKeepsNothingAndAddsNoMargin() {
        RecordingRender render;
        QImage device(100, 80, QImage::Format_RGB32);
        QPainter painter(&device);
        const QImage picture = natural(QSize(192, 96));
        for (int repaint = 0; repaint < 2; ++repaint) {
            VectorTileCache::drawOnce(painter, QRectF(-320, -160, 192 * 32, 96 * 32),
                                      QRectF(0, 0, 192, 96), picture, render.function());
        }
        QCOMPARE(render.requests.size(), 2);
        QCOMPARE(render.requests[1].pixels, QRect(320, 160, 100, 80));
    }

    void emptyPartsDrawNothing_data() {
        QTest::addColumn<QRectF>("target");
        QTest::addColumn<QRectF>("source");
        QTest::addRow("empty source") << QRectF(0, 0, 10, 10) << QRectF(5, 5, 0, 10);
        QTest::addRow("empty target") << QRectF(0, 0, 0, 0) << QRectF(0, 0, 10, 10);
        QTest::addRow("outside the picture") << QRectF(0, 0, 10, 10) << QRectF(200, 0, 10, 10);
        QTest::addRow("outside the device") << QRectF(500, 500, 10, 10) << QRectF(0, 0, 1, 1);
    }

    void emptyPartsDrawNothing() {
        QFETCH(QRectF, target);
        QFETCH(QRectF, source);
        VectorTileCache cache;
        RecordingRender render;
        QImage device(100, 100, QImage::Format_RGB32);
        QPainter painter(&device);
        cache.draw(painter, target, source, natural(QSize(100, 100)), render.function());
        QVERIFY(render.requests.isEmpty());
    }
};

QTEST_MAIN(TestVectorTileCache)
#include "tst_vectortilecache.moc"

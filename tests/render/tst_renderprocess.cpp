// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures through the render process: each kind it serves gives the image, features, re-renders
// and thumbnails the same code gives in this process; a crash, a hang past the time limit or a
// stop ends the request at once with nothing, and the next one works in a fresh process.
#include "picture/PdfDocument.h"
#include "picture/PictureLimits.h"
#include "picture/PictureLoader.h"
#include "picture/RemoteDocuments.h"
#include "picture/RenderClient.h"
#include "picture/RenderProtocol.h"
#include "picture/SvgDocument.h"
#include "render/PdfPages.h"
#include "render/SvgDrawing.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <atomic>
#include <csignal>
#include <thread>

using picture::PictureDocumentPtr;
using picture::RenderClient;
using picture::protocol::Request;
using picture::protocol::Writer;

namespace {

QByteArray readFixture(const QString &name) {
    QFile file(QStringLiteral(QUORVANE_TEST_DATA "/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray encoded(const char *format) {
    QImage image(61, 37, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.fillRect(5, 4, 20, 9, QColor(200, 30, 40));
    painter.fillRect(30, 20, 25, 12, QColor(20, 90, 200));
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Lossless, so both decodes must agree to the pixel with what was drawn.
    image.save(&buffer, format, 100);
    return bytes;
}

// The same picture in this process, by the code the render process runs.
PictureDocumentPtr inProcess(const QString &fixture, int page) {
    const QByteArray bytes = readFixture(fixture);
    if (fixture.endsWith(QLatin1String(".pdf"))) {
        const std::optional<render::PdfPages> file = render::PdfPages::open(bytes);
        return file ? file->page(page) : nullptr;
    }
    return render::loadSvgDocument(bytes);
}

PictureDocumentPtr throughProcess(const QString &fixture, int page) {
    const picture::PictureLoadResult result = picture::loadPictureBytes(readFixture(fixture));
    if (result.needsPageChoice()) {
        return picture::loadPdfPage(*result.pages, page).document;
    }
    return result.document;
}

void compareFeatures(const picture::VectorFeatures &remote, const picture::VectorFeatures &local) {
    QCOMPARE(remote.vertices, local.vertices);
    QCOMPARE(remote.markerCentres, local.markerCentres);
    QCOMPARE(remote.shapes.size(), local.shapes.size());
    for (size_t i = 0; i < local.shapes.size(); ++i) {
        const picture::DrawnShape &a = remote.shapes[i];
        const picture::DrawnShape &b = local.shapes[i];
        QCOMPARE(a.kind, b.kind);
        QCOMPARE(a.figures, b.figures);
        QCOMPARE(a.bounds, b.bounds);
        QCOMPARE(a.closed, b.closed);
        QCOMPARE(a.stroked, b.stroked);
        QCOMPARE(a.filled, b.filled);
        QCOMPARE(a.pen, b.pen);
        QCOMPARE(a.brush, b.brush);
        QCOMPARE(a.penWidth, b.penWidth);
        QCOMPARE(a.object, b.object);
    }
}

QByteArray request(Request code) {
    return Writer(quint32(code)).message();
}

bool processGone(qint64 pid) {
    return pid > 0 && ::kill(pid_t(pid), 0) != 0;
}

} // namespace

class TestRenderProcess : public QObject {
    Q_OBJECT

private slots:
    void vectorKindsMatchThisProcess_data() {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<int>("page");
        QTest::newRow("SVG") << QStringLiteral("svg/chart.svg") << 0;
        QTest::newRow("SVGZ") << QStringLiteral("svg/chart.svgz") << 0;
        QTest::newRow("SVG with markers") << QStringLiteral("svg/gnuplot-markers.svg") << 0;
        QTest::newRow("PDF of one page") << QStringLiteral("pdf/one-page.pdf") << 0;
        QTest::newRow("PDF, third of three pages") << QStringLiteral("pdf/three-pages.pdf") << 2;
    }

    void vectorKindsMatchThisProcess() {
        QFETCH(QString, fixture);
        QFETCH(int, page);
        const PictureDocumentPtr remote = throughProcess(fixture, page);
        const PictureDocumentPtr local = inProcess(fixture, page);
        QVERIFY(remote);
        QVERIFY(local);
        QVERIFY(remote->isVector());
        QCOMPARE(remote->image(), local->image());
        compareFeatures(remote->vectorFeatures(), local->vectorFeatures());
        // A zoomed part, as the view's tile cache asks for it.
        const QRect part(17, 9, 240, 130);
        const QImage tile = remote->renderPart(2.5, 2.5, part);
        QCOMPARE(tile.size(), part.size());
        QCOMPARE(tile, local->renderPart(2.5, 2.5, part));
    }

    void pageChooserThumbnailsAndSizesMatchThisProcess() {
        const QByteArray bytes = readFixture(QStringLiteral("pdf/three-pages.pdf"));
        const std::optional<picture::PdfFile> remote = picture::PdfFile::open(bytes);
        const std::optional<render::PdfPages> local = render::PdfPages::open(bytes);
        QVERIFY(remote);
        QVERIFY(local);
        QCOMPARE(remote->pageCount(), local->pageCount());
        for (int page = 0; page < local->pageCount(); ++page) {
            QCOMPARE(remote->pageSize(page), local->pageSize(page));
            const QImage thumbnail = remote->thumbnail(page, QSize(128, 128));
            QVERIFY(!thumbnail.isNull());
            QCOMPARE(thumbnail, local->thumbnail(page, QSize(128, 128)));
        }
        QVERIFY(remote->thumbnail(3, QSize(128, 128)).isNull());
        QVERIFY(!remote->pageSize(-1).isValid());
    }

    void rasterKindsMatchThisProcess_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("TIFF") << encoded("tiff");
        QTest::newRow("WebP") << encoded("webp");
    }

    void rasterKindsMatchThisProcess() {
        QFETCH(QByteArray, bytes);
        QVERIFY(!bytes.isEmpty());
        const picture::PictureLoadResult remote = picture::loadPictureBytes(bytes);
        const picture::PictureLoadResult local =
            picture::decodeEncodedRaster(bytes, picture::kMaxDecodedPictureBytes);
        QVERIFY(remote.ok());
        QVERIFY(local.ok());
        QVERIFY(!remote.document->isVector());
        QCOMPARE(remote.image.size(), QSize(61, 37));
        QCOMPARE(remote.image, local.image);
        // Pasted bytes of these kinds go the same way, with the clipboard's limit.
        const picture::PictureLoadResult pasted = picture::loadClipboardRaster(bytes);
        QVERIFY(pasted.ok());
        QCOMPARE(pasted.image, local.image);
        // Beside a shown picture that leaves no room, it waits undecoded, as in line.
        const picture::PictureLoadResult crowded =
            picture::loadPictureBytes(bytes, picture::kMaxPictureMemoryBytes);
        QVERIFY(!crowded.ok());
        QVERIFY(!crowded.refusal.has_value());
        QVERIFY(crowded.needsRoom);
    }

    void refusalsCrossTheProcess_data() {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<picture::PictureRefusal>("refusal");
        QTest::newRow("SVG of a huge size")
            << QStringLiteral("svg/bomb-size.svg") << picture::PictureRefusal::TooLarge;
        QTest::newRow("PDF without pages")
            << QStringLiteral("pdf/damaged.pdf") << picture::PictureRefusal::Empty;
        QTest::newRow("PDF locked by a password")
            << QStringLiteral("pdf/locked.pdf") << picture::PictureRefusal::Malformed;
        QTest::newRow("PDF page past the limit")
            << QStringLiteral("pdf/bomb-page.pdf") << picture::PictureRefusal::TooLarge;
    }

    void refusalsCrossTheProcess() {
        QFETCH(QString, fixture);
        QFETCH(picture::PictureRefusal, refusal);
        const picture::PictureLoadResult result = picture::loadPictureBytes(readFixture(fixture));
        QVERIFY(!result.ok());
        QCOMPARE(result.refusal, std::optional<picture::PictureRefusal>(refusal));
    }

    void aCrashIsARefusalAndTheNextLoadWorks() {
        RenderClient client{QStringLiteral(QUORVANE_RENDER_PROGRAM)};
        const QByteArray svg = readFixture(QStringLiteral("svg/chart.svg"));
        std::optional<picture::PictureRefused> why;
        const PictureDocumentPtr before = picture::openRemoteDrawing(
            client, picture::protocol::OpenKind::Svg, svg, 0, nullptr, &why);
        QVERIFY(before);
        const qint64 first = client.processId();
        QVERIFY(first > 0);

        QCOMPARE(client.ask(request(Request::Crash), nullptr, RenderClient::kOpenTimeoutMs).outcome,
                 RenderClient::Outcome::Failed);
        QVERIFY(processGone(first));

        // The next load starts a fresh process; the document open in the old one is opened
        // again there from its bytes when it next renders.
        const PictureDocumentPtr after = picture::openRemoteDrawing(
            client, picture::protocol::OpenKind::Svg, svg, 0, nullptr, &why);
        QVERIFY(after);
        QVERIFY(client.processId() != first);
        const QRect part(0, 0, 100, 80);
        const QImage tile = before->renderPart(3, 3, part);
        QCOMPARE(tile.size(), part.size());
        QCOMPARE(tile, after->renderPart(3, 3, part));
    }

    void aCrashDuringALoadIsTheLoadFailureRefusal() {
        // The program's own process dies under a load: that load is refused, the next works.
#ifdef QUORVANE_RENDER_IN_PROCESS
        QSKIP("this build serves the loads in its own process");
#endif
        RenderClient &client = RenderClient::shared();
        QVERIFY(picture::loadPictureBytes(readFixture(QStringLiteral("svg/chart.svg"))).ok());
        ::kill(pid_t(client.processId()), SIGKILL);
        const picture::PictureLoadResult during =
            picture::loadPictureBytes(readFixture(QStringLiteral("pdf/one-page.pdf")));
        // Either the dead process is noticed on sending, and a fresh one answers, or the load
        // fails with the load-failure message; never a crash here, never a picture of nothing.
        if (!during.ok()) {
            QCOMPARE(picture::refusalMessage(during.refusal), picture::pictureLoadErrorText());
        }
        QVERIFY(picture::loadPictureBytes(readFixture(QStringLiteral("pdf/one-page.pdf"))).ok());
    }

    void aHangPastTheTimeLimitFailsAndTheNextRequestWorks() {
        RenderClient client{QStringLiteral(QUORVANE_RENDER_PROGRAM)};
        QCOMPARE(client.ask(request(Request::Hang), nullptr, 200).outcome,
                 RenderClient::Outcome::Failed);
        std::optional<picture::PictureRefused> why;
        QVERIFY(picture::openRemoteDrawing(client, picture::protocol::OpenKind::Svg,
                                           readFixture(QStringLiteral("svg/chart.svg")), 0, nullptr,
                                           &why));
    }

    void aStopEndsABusyRequestAtOnceAndKillsTheProcess() {
        RenderClient client{QStringLiteral(QUORVANE_RENDER_PROGRAM)};
        const QByteArray svg = readFixture(QStringLiteral("svg/chart.svg"));
        std::optional<picture::PictureRefused> why;
        const PictureDocumentPtr document = picture::openRemoteDrawing(
            client, picture::protocol::OpenKind::Svg, svg, 0, nullptr, &why);
        QVERIFY(document);
        const qint64 busy = client.processId();

        // The process is busy for good with one request; a tile asked for meanwhile waits.
        std::atomic_bool stopBusy{false};
        std::atomic_bool stopTile{false};
        std::atomic_bool busyDone{false};
        std::atomic_bool tileDone{false};
        RenderClient::Outcome busyOutcome = RenderClient::Outcome::Answered;
        QImage tile(1, 1, QImage::Format_RGB32);
        std::thread hung([&] {
            busyOutcome =
                client.ask(request(Request::Hang), &stopBusy, RenderClient::kRenderTimeoutMs)
                    .outcome;
            busyDone = true;
        });
        QTRY_VERIFY(client.busy());
        std::thread waiting([&] {
            tile = document->renderPart(2, 2, QRect(0, 0, 50, 50), &stopTile);
            tileDone = true;
        });
        // Stopping the waiting tile answers it at once, though the process is still busy.
        stopTile = true;
        QTRY_VERIFY(tileDone.load());
        QVERIFY(tile.isNull());
        QVERIFY(!busyDone.load());
        // Stopping the busy request answers it at once too, and kills the process.
        stopBusy = true;
        QTRY_VERIFY(busyDone.load());
        QCOMPARE(busyOutcome, RenderClient::Outcome::Stopped);
        QVERIFY(processGone(busy));
        hung.join();
        waiting.join();
        // The next render gets a fresh process, the drawing opened there again.
        QCOMPARE(document->renderPart(2, 2, QRect(0, 0, 50, 50)).size(), QSize(50, 50));
    }

    void aProcessPastItsShareOfProcessorTimeIsRetiredBetweenRequests() {
        RenderClient client{QStringLiteral(QUORVANE_RENDER_PROGRAM)};
        std::optional<picture::PictureRefused> why;
        const PictureDocumentPtr document = picture::openRemoteDrawing(
            client, picture::protocol::OpenKind::Svg, readFixture(QStringLiteral("svg/chart.svg")),
            0, nullptr, &why);
        QVERIFY(document);
        const QRect part(10, 10, 120, 90);
        const QImage before = document->renderPart(3, 3, part);
        QCOMPARE(before.size(), part.size());
        const qint64 first = client.processId();
        // Any time used counts as past the share: the next request goes to a fresh process,
        // the drawing opened there again, and the answer is the same.
        client.setRetireAfterCpuSeconds(0);
        QCOMPARE(document->renderPart(3, 3, part), before);
        QVERIFY(processGone(first));
        QVERIFY(client.processId() != first);
    }

    void aFailedTileIsTriedAgainOnTheNextRequest() {
        RenderClient client{QStringLiteral(QUORVANE_RENDER_PROGRAM)};
        std::optional<picture::PictureRefused> why;
        const PictureDocumentPtr document = picture::openRemoteDrawing(
            client, picture::protocol::OpenKind::Svg, readFixture(QStringLiteral("svg/chart.svg")),
            0, nullptr, &why);
        QVERIFY(document);
        const QRect part(0, 0, 200, 150);
        // No time at all: the render fails and its process is ended.
        client.setRenderTimeoutMs(0);
        QVERIFY(document->renderPart(4, 4, part).isNull());
        // The same part at the same zoom is asked for again and drawn, not left blurred.
        client.setRenderTimeoutMs(RenderClient::kRenderTimeoutMs);
        const QImage tile = document->renderPart(4, 4, part);
        QCOMPARE(tile.size(), part.size());
        QCOMPARE(tile, inProcess(QStringLiteral("svg/chart.svg"), 0)->renderPart(4, 4, part));
    }

    void aStoppedLoadIsRefusedWithoutAnswer() {
        std::atomic_bool stop{true};
        std::optional<picture::PictureRefused> why;
        QVERIFY(
            !picture::loadSvgDocument(readFixture(QStringLiteral("svg/chart.svg")), &why, &stop));
        QVERIFY(why.has_value());
        QCOMPARE(why->refusal, picture::PictureRefusal::Malformed);
    }
};

QTEST_MAIN(TestRenderProcess)
#include "tst_renderprocess.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures through the render process: each kind it serves gives the image, features, re-renders
// and thumbnails the same code gives in this process; a crash, a hang past the time limit or a
// stop ends the request at once with nothing, and the next one works in a fresh process.
#include "TransportChecks.h"
#include "picture/SvgDocument.h"
#include "render/PdfPages.h"
#include "render/SvgDrawing.h"

#include <atomic>
#include <csignal>
#include <thread>

using picture::PictureDocumentPtr;
using picture::RenderClient;
using picture::protocol::Request;
using transport_checks::readFixture;
using transport_checks::request;

namespace {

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

// The test chart opened in client's process as a drawing; null when it did not open.
PictureDocumentPtr openChart(RenderClient &client) {
    std::optional<picture::PictureRefused> why;
    return picture::openRemoteDrawing(client, picture::protocol::OpenKind::Svg,
                                      readFixture(QStringLiteral("svg/chart.svg")), 0, nullptr,
                                      &why);
}

bool processGone(qint64 pid) {
    return pid > 0 && ::kill(pid_t(pid), 0) != 0;
}

} // namespace

class TestRenderProcess : public QObject {
    Q_OBJECT

private slots:
    void vectorKindsMatchThisProcess_data() {
        transport_checks::addDrawingRows();
        QTest::newRow("SVGZ") << QStringLiteral("svg/chart.svgz") << 0;
    }

    void vectorKindsMatchThisProcess() {
        QFETCH(QString, fixture);
        QFETCH(int, page);
        const PictureDocumentPtr remote = throughProcess(fixture, page);
        const PictureDocumentPtr local = inProcess(fixture, page);
        transport_checks::compareDrawings(remote, local);
    }

    void pageChooserThumbnailsAndSizesMatchThisProcess() {
        const QByteArray bytes = readFixture(QStringLiteral("pdf/three-pages.pdf"));
        const std::optional<picture::PdfFile> remote = picture::PdfFile::open(bytes);
        const std::optional<render::PdfPages> local = render::PdfPages::open(bytes);
        transport_checks::comparePages(remote, local);
    }

    void rasterKindsMatchThisProcess_data() { transport_checks::addRasterRows(); }

    void rasterKindsMatchThisProcess() {
        QFETCH(QByteArray, bytes);
        const picture::PictureLoadResult local =
            picture::decodeEncodedRaster(bytes, picture::kMaxDecodedPictureBytes);
        QVERIFY(local.ok());
        transport_checks::compareRasterLoads(bytes, local.image);
    }

    void refusalsCrossTheProcess_data() {
        transport_checks::addRefusalRows();
        QTest::newRow("PDF locked by a password")
            << QStringLiteral("pdf/locked.pdf") << picture::PictureRefusal::Malformed;
    }

    void refusalsCrossTheProcess() { transport_checks::checkRefusal(); }

    void aCrashIsARefusalAndTheNextLoadWorks() {
        RenderClient client{QStringLiteral(QUORVANE_RENDER_PROGRAM)};
        const PictureDocumentPtr before = openChart(client);
        QVERIFY(before);
        const qint64 first = client.processId();
        QVERIFY(first > 0);

        QCOMPARE(client.ask(request(Request::Crash), nullptr, RenderClient::kOpenTimeoutMs).outcome,
                 RenderClient::Outcome::Failed);
        QVERIFY(processGone(first));

        // The next load starts a fresh process; the document open in the old one is opened
        // again there from its bytes when it next renders.
        const PictureDocumentPtr after = openChart(client);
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
        transport_checks::checkTimeLimit(client);
    }

    void aStopEndsABusyRequestAtOnceAndKillsTheProcess() {
        RenderClient client{QStringLiteral(QUORVANE_RENDER_PROGRAM)};
        const PictureDocumentPtr document = openChart(client);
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
        const PictureDocumentPtr document = openChart(client);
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
        const PictureDocumentPtr document = openChart(client);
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

// SPDX-License-Identifier: GPL-3.0-or-later
// The render requests served on a worker thread of this process, as a build without the render
// process serves them: every kind gives the image, features, re-renders and thumbnails the
// process gives; a refusal crosses the same way; a stop or a time limit answers at once and
// the next request works.
#include "TransportChecks.h"
#include "render/RenderServer.h"

#include <atomic>
#include <thread>

using picture::PictureDocumentPtr;
using picture::RenderClient;
using picture::protocol::OpenKind;
using picture::protocol::Request;
using transport_checks::readFixture;
using transport_checks::request;

namespace {

// The loaders of this suite go to the worker thread, not to the process.
[[maybe_unused]] const bool servedHere = [] {
    RenderClient::setInProcessServer(&render::serveInProcess);
    return true;
}();

RenderClient &process() {
    static RenderClient client{QStringLiteral(QUORVANE_RENDER_PROGRAM)};
    return client;
}

} // namespace

class TestRenderInProcess : public QObject {
    Q_OBJECT

private slots:
    void theLoadersAreServedInThisProcess() {
        QVERIFY(picture::loadPictureBytes(readFixture(QStringLiteral("svg/chart.svg"))).ok());
        QCOMPARE(RenderClient::shared().processId(), QCoreApplication::applicationPid());
    }

    void vectorKindsMatchTheProcess_data() { transport_checks::addDrawingRows(); }

    void vectorKindsMatchTheProcess() {
        QFETCH(QString, fixture);
        QFETCH(int, page);
        const QByteArray bytes = readFixture(fixture);
        const OpenKind kind =
            fixture.endsWith(QLatin1String(".pdf")) ? OpenKind::PdfPage : OpenKind::Svg;
        std::optional<picture::PictureRefused> why;
        const PictureDocumentPtr here =
            picture::openRemoteDrawing(RenderClient::shared(), kind, bytes, page, nullptr, &why);
        const PictureDocumentPtr there =
            picture::openRemoteDrawing(process(), kind, bytes, page, nullptr, &why);
        transport_checks::compareDrawings(here, there);
    }

    void pageChooserMatchesTheProcess() {
        const QByteArray bytes = readFixture(QStringLiteral("pdf/three-pages.pdf"));
        const std::optional<picture::PdfFile> here = picture::PdfFile::open(bytes);
        const std::optional<picture::PdfFile> there =
            picture::PdfFile::open(process(), bytes, nullptr, nullptr);
        transport_checks::comparePages(here, there);
    }

    void rasterKindsMatchTheProcess_data() { transport_checks::addRasterRows(); }

    void rasterKindsMatchTheProcess() {
        QFETCH(QByteArray, bytes);
        std::optional<picture::PictureRefused> why;
        bool needsRoom = false;
        const QImage there = picture::decodeRemoteRaster(
            process(), bytes, picture::kMaxDecodedPictureBytes, 0, nullptr, &why, &needsRoom);
        transport_checks::compareRasterLoads(bytes, there);
    }

    void refusalsCross_data() { transport_checks::addRefusalRows(); }

    void refusalsCross() { transport_checks::checkRefusal(); }

    void aStopAnswersABusyRequestAtOnceAndTheNextWorks() {
        RenderClient client{&render::serveInProcess};
        std::optional<picture::PictureRefused> why;
        const PictureDocumentPtr document = picture::openRemoteDrawing(
            client, OpenKind::Svg, readFixture(QStringLiteral("svg/chart.svg")), 0, nullptr, &why);
        QVERIFY(document);
        std::atomic_bool stop{false};
        std::atomic_bool done{false};
        RenderClient::Outcome outcome = RenderClient::Outcome::Answered;
        std::thread hung([&] {
            outcome =
                client.ask(request(Request::Hang), &stop, RenderClient::kRenderTimeoutMs).outcome;
            done = true;
        });
        QTRY_VERIFY(client.busy());
        QVERIFY(!done.load());
        stop = true;
        QTRY_VERIFY(done.load());
        hung.join();
        QCOMPARE(outcome, RenderClient::Outcome::Stopped);
        // The thread still busy is left alone; a fresh one opens the drawing again.
        QCOMPARE(document->renderPart(2, 2, QRect(0, 0, 50, 50)).size(), QSize(50, 50));
    }

    void aRequestPastTheTimeLimitFailsAndTheNextWorks() {
        RenderClient client{&render::serveInProcess};
        transport_checks::checkTimeLimit(client);
    }
};

QTEST_MAIN(TestRenderInProcess)
#include "tst_renderinprocess.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
// The render requests served on a worker thread of this process, as a build without the render
// process serves them: every kind gives the image, features, re-renders and thumbnails the
// process gives; a refusal crosses the same way; a stop or a time limit answers at once and
// the next request works.
#include "picture/PdfDocument.h"
#include "picture/PictureLimits.h"
#include "picture/PictureLoader.h"
#include "picture/RemoteDocuments.h"
#include "picture/RenderClient.h"
#include "picture/RenderProtocol.h"
#include "render/RenderServer.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <atomic>
#include <thread>

using picture::PictureDocumentPtr;
using picture::RenderClient;
using picture::protocol::OpenKind;
using picture::protocol::Request;
using picture::protocol::Writer;

namespace {

// The loaders of this suite go to the worker thread, not to the process.
[[maybe_unused]] const bool servedHere = [] {
    RenderClient::setInProcessServer(&render::serveInProcess);
    return true;
}();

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
    image.save(&buffer, format, 100); // lossless
    return bytes;
}

RenderClient &process() {
    static RenderClient client{QStringLiteral(QUORVANE_RENDER_PROGRAM)};
    return client;
}

QByteArray request(Request code) {
    return Writer(quint32(code)).message();
}

} // namespace

class TestRenderInProcess : public QObject {
    Q_OBJECT

private slots:
    void theLoadersAreServedInThisProcess() {
        QVERIFY(picture::loadPictureBytes(readFixture(QStringLiteral("svg/chart.svg"))).ok());
        QCOMPARE(RenderClient::shared().processId(), QCoreApplication::applicationPid());
    }

    void vectorKindsMatchTheProcess_data() {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<int>("page");
        QTest::newRow("SVG") << QStringLiteral("svg/chart.svg") << 0;
        QTest::newRow("SVG with markers") << QStringLiteral("svg/gnuplot-markers.svg") << 0;
        QTest::newRow("PDF of one page") << QStringLiteral("pdf/one-page.pdf") << 0;
        QTest::newRow("PDF, third of three pages") << QStringLiteral("pdf/three-pages.pdf") << 2;
    }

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
        QVERIFY(here);
        QVERIFY(there);
        QCOMPARE(here->image(), there->image());
        const picture::VectorFeatures &a = here->vectorFeatures();
        const picture::VectorFeatures &b = there->vectorFeatures();
        QCOMPARE(a.vertices, b.vertices);
        QCOMPARE(a.markerCentres, b.markerCentres);
        QCOMPARE(a.shapes.size(), b.shapes.size());
        for (size_t i = 0; i < a.shapes.size(); ++i) {
            QCOMPARE(a.shapes[i].bounds, b.shapes[i].bounds);
            QCOMPARE(a.shapes[i].figures, b.shapes[i].figures);
            QCOMPARE(a.shapes[i].pen, b.shapes[i].pen);
            QCOMPARE(a.shapes[i].brush, b.shapes[i].brush);
        }
        const QRect part(17, 9, 240, 130);
        const QImage tile = here->renderPart(2.5, 2.5, part);
        QCOMPARE(tile.size(), part.size());
        QCOMPARE(tile, there->renderPart(2.5, 2.5, part));
    }

    void pageChooserMatchesTheProcess() {
        const QByteArray bytes = readFixture(QStringLiteral("pdf/three-pages.pdf"));
        const std::optional<picture::PdfFile> here = picture::PdfFile::open(bytes);
        const std::optional<picture::PdfFile> there =
            picture::PdfFile::open(process(), bytes, nullptr, nullptr);
        QVERIFY(here);
        QVERIFY(there);
        QCOMPARE(here->pageCount(), 3);
        for (int page = 0; page < 3; ++page) {
            QCOMPARE(here->pageSize(page), there->pageSize(page));
            const QImage thumbnail = here->thumbnail(page, QSize(128, 128));
            QVERIFY(!thumbnail.isNull());
            QCOMPARE(thumbnail, there->thumbnail(page, QSize(128, 128)));
        }
        QVERIFY(here->thumbnail(3, QSize(128, 128)).isNull());
    }

    void rasterKindsMatchTheProcess_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("TIFF") << encoded("tiff");
        QTest::newRow("WebP") << encoded("webp");
    }

    void rasterKindsMatchTheProcess() {
        QFETCH(QByteArray, bytes);
        const picture::PictureLoadResult here = picture::loadPictureBytes(bytes);
        QVERIFY(here.ok());
        QCOMPARE(here.image.size(), QSize(61, 37));
        std::optional<picture::PictureRefused> why;
        bool needsRoom = false;
        const QImage there = picture::decodeRemoteRaster(
            process(), bytes, picture::kMaxDecodedPictureBytes, 0, nullptr, &why, &needsRoom);
        QCOMPARE(here.image, there);
        // Beside a shown picture that leaves no room, it waits undecoded, as through the process.
        const picture::PictureLoadResult crowded =
            picture::loadPictureBytes(bytes, picture::kMaxPictureMemoryBytes);
        QVERIFY(!crowded.ok());
        QVERIFY(!crowded.refusal.has_value());
        QVERIFY(crowded.needsRoom);
    }

    void refusalsCross_data() {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<picture::PictureRefusal>("refusal");
        QTest::newRow("SVG too large")
            << QStringLiteral("svg/bomb-size.svg") << picture::PictureRefusal::TooLarge;
        QTest::newRow("PDF without pages")
            << QStringLiteral("pdf/damaged.pdf") << picture::PictureRefusal::Empty;
        QTest::newRow("PDF page past the limit")
            << QStringLiteral("pdf/bomb-page.pdf") << picture::PictureRefusal::TooLarge;
    }

    void refusalsCross() {
        QFETCH(QString, fixture);
        QFETCH(picture::PictureRefusal, refusal);
        const picture::PictureLoadResult result = picture::loadPictureBytes(readFixture(fixture));
        QVERIFY(!result.ok());
        QCOMPARE(result.refusal, std::optional<picture::PictureRefusal>(refusal));
    }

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
        QCOMPARE(client.ask(request(Request::Hang), nullptr, 200).outcome,
                 RenderClient::Outcome::Failed);
        std::optional<picture::PictureRefused> why;
        QVERIFY(picture::openRemoteDrawing(
            client, OpenKind::Svg, readFixture(QStringLiteral("svg/chart.svg")), 0, nullptr, &why));
    }
};

QTEST_MAIN(TestRenderInProcess)
#include "tst_renderinprocess.moc"

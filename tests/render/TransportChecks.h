// SPDX-License-Identifier: GPL-3.0-or-later
// The checks the render process and the worker thread of this process both pass: each suite asks
// through its own transport, and these compare what came back with the same request served
// another way, or check what any transport must do with it.
#pragma once

#include "picture/PdfDocument.h"
#include "picture/PictureLimits.h"
#include "picture/PictureLoader.h"
#include "picture/RemoteDocuments.h"
#include "picture/RenderClient.h"
#include "picture/RenderProtocol.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <optional>

namespace transport_checks {

inline QByteArray readFixture(const QString &name) {
    QFile file(QStringLiteral(QUORVANE_TEST_DATA "/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Two coloured boxes on white, 61 x 37, encoded as format.
inline QByteArray encoded(const char *format) {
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

inline QByteArray request(picture::protocol::Request code) {
    return picture::protocol::Writer(quint32(code)).message();
}

inline void compareFeatures(const picture::VectorFeatures &tested,
                            const picture::VectorFeatures &reference) {
    QCOMPARE(tested.vertices, reference.vertices);
    QCOMPARE(tested.markerCentres, reference.markerCentres);
    QCOMPARE(tested.shapes.size(), reference.shapes.size());
    for (size_t i = 0; i < reference.shapes.size(); ++i) {
        const picture::DrawnShape &a = tested.shapes[i];
        const picture::DrawnShape &b = reference.shapes[i];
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

// Columns fixture and page, with the drawings every transport serves.
inline void addDrawingRows() {
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<int>("page");
    QTest::newRow("SVG") << QStringLiteral("svg/chart.svg") << 0;
    QTest::newRow("SVG with markers") << QStringLiteral("svg/gnuplot-markers.svg") << 0;
    QTest::newRow("PDF of one page") << QStringLiteral("pdf/one-page.pdf") << 0;
    QTest::newRow("PDF, third of three pages") << QStringLiteral("pdf/three-pages.pdf") << 2;
}

// The same drawing: image, features and a zoomed part, as the view's tile cache asks for it.
inline void compareDrawings(const picture::PictureDocumentPtr &tested,
                            const picture::PictureDocumentPtr &reference) {
    QVERIFY(tested);
    QVERIFY(reference);
    QVERIFY(tested->isVector());
    QCOMPARE(tested->image(), reference->image());
    compareFeatures(tested->vectorFeatures(), reference->vectorFeatures());
    const QRect part(17, 9, 240, 130);
    const QImage tile = tested->renderPart(2.5, 2.5, part);
    QCOMPARE(tile.size(), part.size());
    QCOMPARE(tile, reference->renderPart(2.5, 2.5, part));
}

// The page chooser's sizes and thumbnails of pdf/three-pages.pdf; Pages is any type with the
// page chooser's calls.
template <typename Pages>
void comparePages(const std::optional<picture::PdfFile> &tested,
                  const std::optional<Pages> &reference) {
    QVERIFY(tested);
    QVERIFY(reference);
    QCOMPARE(tested->pageCount(), 3);
    QCOMPARE(tested->pageCount(), reference->pageCount());
    for (int page = 0; page < reference->pageCount(); ++page) {
        QCOMPARE(tested->pageSize(page), reference->pageSize(page));
        const QImage thumbnail = tested->thumbnail(page, QSize(128, 128));
        QVERIFY(!thumbnail.isNull());
        QCOMPARE(thumbnail, reference->thumbnail(page, QSize(128, 128)));
    }
    QVERIFY(tested->thumbnail(3, QSize(128, 128)).isNull());
    QVERIFY(!tested->pageSize(-1).isValid());
}

// Column bytes, with the raster kinds a transport decodes.
inline void addRasterRows() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("TIFF") << encoded("tiff");
    QTest::newRow("WebP") << encoded("webp");
}

// bytes loaded, and pasted, through the shared transport give reference; beside a shown picture
// that leaves no room, they wait undecoded.
inline void compareRasterLoads(const QByteArray &bytes, const QImage &reference) {
    QVERIFY(!bytes.isEmpty());
    const picture::PictureLoadResult loaded = picture::loadPictureBytes(bytes);
    QVERIFY(loaded.ok());
    QVERIFY(!loaded.document->isVector());
    QCOMPARE(loaded.image.size(), QSize(61, 37));
    QCOMPARE(loaded.image, reference);
    // Pasted bytes of these kinds go the same way, with the clipboard's limit.
    const picture::PictureLoadResult pasted = picture::loadClipboardRaster(bytes);
    QVERIFY(pasted.ok());
    QCOMPARE(pasted.image, reference);
    const picture::PictureLoadResult crowded =
        picture::loadPictureBytes(bytes, picture::kMaxPictureMemoryBytes);
    QVERIFY(!crowded.ok());
    QVERIFY(!crowded.refusal.has_value());
    QVERIFY(crowded.needsRoom);
}

// Columns fixture and refusal, with the refusals every transport carries back.
inline void addRefusalRows() {
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<picture::PictureRefusal>("refusal");
    QTest::newRow("SVG of a huge size")
        << QStringLiteral("svg/bomb-size.svg") << picture::PictureRefusal::TooLarge;
    QTest::newRow("PDF without pages")
        << QStringLiteral("pdf/damaged.pdf") << picture::PictureRefusal::Empty;
    QTest::newRow("PDF page past the limit")
        << QStringLiteral("pdf/bomb-page.pdf") << picture::PictureRefusal::TooLarge;
}

// The row's fixture, loaded through the shared transport, is refused for the row's reason.
inline void checkRefusal() {
    QFETCH(QString, fixture);
    QFETCH(picture::PictureRefusal, refusal);
    const picture::PictureLoadResult result = picture::loadPictureBytes(readFixture(fixture));
    QVERIFY(!result.ok());
    QCOMPARE(result.refusal, std::optional<picture::PictureRefusal>(refusal));
}

// A request that outlasts its time limit fails, and the next one through client works.
inline void checkTimeLimit(picture::RenderClient &client) {
    QCOMPARE(client.ask(request(picture::protocol::Request::Hang), nullptr, 200).outcome,
             picture::RenderClient::Outcome::Failed);
    std::optional<picture::PictureRefused> why;
    QVERIFY(picture::openRemoteDrawing(client, picture::protocol::OpenKind::Svg,
                                       readFixture(QStringLiteral("svg/chart.svg")), 0, nullptr,
                                       &why));
}

} // namespace transport_checks

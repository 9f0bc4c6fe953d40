// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/emf/EmfDocument.h"

#include "picture/emf/EmfConstants.h"
#include "picture/emf/EmfPlayer.h"
#include "picture/emf/EmfRecord.h"
#include "picture/metafile/Reader.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace picture::emf {

namespace {

// Loads an enhanced metafile by checking its header, deriving the picture size from the frame or
// the bounds, and playing the records once onto a white image. The load also fixes what later
// playbacks need: the kept bytes, the first record, the reference resolution, the transform to
// picture pixels and, after an exhausted budget, a record limit. Drawing at another scale hands
// these to a new player and appends its own steps to the stored transform, so it depends on a
// finished load.
constexpr quint32 kSignature = 0x464D4520; // " EMF"
// The first 88 bytes run through the device size in millimetres. The longer form adds 12 bytes
// that are skipped and two 4-byte micrometre sizes, which makes 108.
constexpr qsizetype kBaseHeaderBytes = 88;
constexpr qsizetype kHeaderWithMicrometers = 108;
constexpr double kPixelsPerMmAt96Dpi = 96 / 25.4;

struct Header {
    quint32 size = 0;
    metafile::RectL bounds;
    metafile::RectL frame;
    quint32 fileBytes = 0;
    QPointF referencePixelsPerMm{kPixelsPerMmAt96Dpi, kPixelsPerMmAt96Dpi};
};

// The reference device's pixels per millimetre, from its size in pixels and in millimetres
// (or micrometres, more exact, in newer headers); 96 dpi when they make no sense.
double pixelsPerMm(qint32 pixels, double millimetres) {
    // 1920 pixels over 508 mm give about 3.78 per millimetre. A missing size gives 0, which fails
    // the range test below, so the result is never zero and the loader can divide by it.
    const double ratio = millimetres > 0 && pixels > 0 ? pixels / millimetres : 0;
    return ratio >= 0.01 && ratio <= 1.0e5 ? ratio : kPixelsPerMmAt96Dpi;
}

std::optional<Header> readHeader(QByteArrayView bytes) {
    metafile::Reader r(bytes.first(std::min(bytes.size(), kHeaderWithMicrometers)));
    Header header;
    r.readUInt32(); // type
    header.size = r.readUInt32();
    header.bounds = r.readRectL();
    header.frame = r.readRectL();
    r.readUInt32(); // signature
    r.readUInt32(); // version
    header.fileBytes = r.readUInt32();
    r.skip(8); // records, handles, reserved
    const quint32 descriptionChars = r.readUInt32();
    const quint32 descriptionAt = r.readUInt32();
    r.readUInt32(); // palette entries
    const QPoint devicePixels = r.readPointL();
    const QPoint deviceMm = r.readPointL();
    if (!r.ok()) {
        return std::nullopt;
    }
    double mmX = deviceMm.x();
    double mmY = deviceMm.y();
    // The newer fields are there only when the header is long enough and its description
    // does not start where they would be.
    const bool extended = header.size >= kHeaderWithMicrometers &&
                          (descriptionChars == 0 || descriptionAt >= kHeaderWithMicrometers);
    // The size the header claims has not been checked against the file yet, so the real byte count
    // is tested as well.
    if (extended && bytes.size() >= kHeaderWithMicrometers) {
        r.skip(12); // pixel format and OpenGL
        const quint32 umX = r.readUInt32();
        const quint32 umY = r.readUInt32();
        // Both sizes must be present, or the whole millimetres stay for both axes. 508000
        // micrometres become 508.0 mm.
        if (r.ok() && umX > 0 && umY > 0) {
            mmX = umX / 1000.0;
            mmY = umY / 1000.0;
        }
    }
    header.referencePixelsPerMm =
        QPointF(pixelsPerMm(devicePixels.x(), mmX), pixelsPerMm(devicePixels.y(), mmY));
    return header;
}

} // namespace

bool looksLikeEmf(QByteArrayView bytes) {
    if (bytes.size() < kBaseHeaderBytes) {
        return false;
    }
    // The type is at byte 0 and the signature at byte 40 (4 read, 36 skipped), so 44 bytes are
    // enough here. The 88 asked for above are what readHeader needs for its fixed fields.
    metafile::Reader r(bytes.first(44));
    const quint32 type = r.readUInt32();
    r.skip(36);
    const quint32 signature = r.readUInt32();
    return r.ok() && type == EmrHeader && signature == kSignature;
}

PictureDocumentPtr loadEmfDocument(const QByteArray &bytes, std::optional<PictureRefusal> *refusal,
                                   const std::atomic_bool *stop) {
    const auto fail = [refusal](PictureRefusal why) {
        if (refusal) {
            *refusal = why;
        }
        return PictureDocumentPtr();
    };
    if (!looksLikeEmf(bytes)) {
        return fail(PictureRefusal::NotThisKind);
    }
    // To pass, the sizes must be ordered: 88 <= header size <= stated file size <= bytes present,
    // with the header a multiple of 4. A header of 108 in a stated 5000 bytes passes with 5200
    // present, and the last 200 are dropped below.
    const std::optional<Header> header = readHeader(bytes);
    // A file shorter than its header says was cut off: its drawing would be silently
    // incomplete, and a chart with points missing must not pass for the whole one.
    if (!header || header->size < kBaseHeaderBytes || header->size % 4 != 0 ||
        header->size > quint64(bytes.size()) || header->fileBytes > quint64(bytes.size()) ||
        header->fileBytes < header->size) {
        return fail(PictureRefusal::Malformed);
    }

    // The picture is the frame (0.01 mm) at 96 dpi; without a frame, the bounds (reference device
    // pixels, inclusive).
    const QPointF perMm = header->referencePixelsPerMm;
    const metafile::RectL &f = header->frame;
    const metafile::RectL &b = header->bounds;
    QRectF frameInDevice;
    if (f.right > f.left && f.bottom > f.top) {
        frameInDevice = QRectF(QPointF(f.left * perMm.x() / 100.0, f.top * perMm.y() / 100.0),
                               QPointF(f.right * perMm.x() / 100.0, f.bottom * perMm.y() / 100.0));
    } else if (b.right >= b.left && b.bottom >= b.top) {
        // Bounds of 0 to 99 cover 100 pixels, and equal edges still cover one. Adding 1.0 in
        // floating point also keeps the largest 32-bit edge from overflowing.
        frameInDevice = QRectF(QPointF(b.left, b.top), QPointF(b.right + 1.0, b.bottom + 1.0));
    } else {
        return fail(PictureRefusal::Empty);
    }
    // For a frame the reference resolution cancels out: 10000 units are 100 mm and come to about
    // 378 pixels on any device. For bounds it matters: a device with twice the 96 dpi density
    // halves them.
    const QPointF picturePerDevice(kPixelsPerMmAt96Dpi / perMm.x(),
                                   kPixelsPerMmAt96Dpi / perMm.y());
    const double width = frameInDevice.width() * picturePerDevice.x();
    const double height = frameInDevice.height() * picturePerDevice.y();
    // This must come before the size limits, because a NaN would compare false there and reach the
    // rounding.
    if (!std::isfinite(width) || !std::isfinite(height)) {
        return fail(PictureRefusal::Malformed);
    }
    // Anything below the limit plus a half rounds to the limit at most. Testing before rounding
    // also keeps the conversion to int in range.
    if (width >= kMaxPictureSide + 0.5 || height >= kMaxPictureSide + 0.5) {
        return fail(PictureRefusal::TooLarge);
    }
    // A side that rounds to 0, such as 0.3, becomes one pixel, so a very thin picture still has an
    // image.
    const QSize size(std::max(1, int(std::lround(width))), std::max(1, int(std::lround(height))));
    if (qint64(size.width()) * size.height() * 4 > kMaxDecodedPictureBytes) {
        return fail(PictureRefusal::TooLarge);
    }

    // The constructor is private and open to this function as a friend, which std::make_shared
    // could not use.
    auto document = std::shared_ptr<EmfDocument>(new EmfDocument);
    document->m_bytes = bytes.left(qsizetype(header->fileBytes));
    document->m_firstRecord = qsizetype(header->size);
    document->m_referencePixelsPerMm = perMm;
    // The left factor applies first: the frame's corner moves to the origin, then reference pixels
    // are scaled to picture pixels.
    document->m_referenceToPicture =
        QTransform::fromTranslate(-frameInDevice.left(), -frameInDevice.top()) *
        QTransform::fromScale(picturePerDevice.x(), picturePerDevice.y());
    document->m_image = QImage(size, QImage::Format_RGB32);
    if (document->m_image.isNull()) {
        return fail(PictureRefusal::TooLarge);
    }
    document->m_image.fill(Qt::white);

    EmfPlaySetup setup;
    setup.firstRecord = document->m_firstRecord;
    setup.referenceToOutput = document->m_referenceToPicture;
    setup.canvas = document->m_image.rect();
    setup.referencePixelsPerMm = perMm;
    setup.features = &document->m_features;
    setup.stop = stop;
    QPainter painter(&document->m_image);
    EmfPlayer player(document->m_bytes, setup, painter);
    player.play();
    painter.end();
    // A stopped load is refused even if something was drawn, while one that ran out of budget is
    // kept and marked incomplete.
    if (player.stopped()) {
        return fail(PictureRefusal::TooComplex);
    }
    if (!player.drewSomething()) {
        return fail(PictureRefusal::Empty);
    }
    // A broken chain needs no record limit, since every replay of the same bytes meets the break
    // at the same record.
    document->m_incomplete = player.budgetExhausted() || player.brokenChain();
    if (player.budgetExhausted()) {
        // Later drawings stop where this one did, so zooming in shows the same picture.
        document->m_recordLimit = player.recordsPlayed();
    }
    if (refusal) {
        refusal->reset();
    }
    return document;
}

void EmfDocument::draw(QPainter &painter, const QRectF &target, const QRectF &source) const {
    if (target.isEmpty() || source.isEmpty()) {
        return;
    }
    // The canvas is in the painter's own coordinates. Cutting it to the clip and the device keeps
    // the image below no larger than what can show, even when the target is zoomed far beyond the
    // window.
    QRect canvas = target.toAlignedRect();
    if (painter.hasClipping()) {
        canvas &= painter.clipBoundingRect().toAlignedRect();
    }
    if (const QPaintDevice *device = painter.device()) {
        const QRect deviceRect(0, 0, device->width(), device->height());
        canvas &= painter.transform().inverted().mapRect(deviceRect);
    }
    if (canvas.isEmpty()) {
        return;
    }
    // With a source at x 10, 100 wide, and a target at x 5, 200 wide, picture x 30 maps to (30 -
    // 10) * 2 + 5 = 45.
    const QTransform pictureToTarget =
        QTransform::fromTranslate(-source.x(), -source.y()) *
        QTransform::fromScale(target.width() / source.width(), target.height() / source.height()) *
        QTransform::fromTranslate(target.x(), target.y());
    // Played into an image of its own, at the painter's device resolution: the caller's
    // painter state stays untouched, and the player's painter is never in a saved state.
    const QTransform toDevice = painter.deviceTransform();
    const bool plainScale = toDevice.type() <= QTransform::TxScale && toDevice.m11() > 0 &&
                            std::abs(toDevice.m11() - toDevice.m22()) < 1e-9;
    // At a device scale of 1.5, a 200 by 100 canvas is played into 300 by 150 pixels. Rotated,
    // mirrored or uneven transforms use 1, and the cap of 4 bounds the image's memory.
    const double ratio = plainScale ? std::clamp(toDevice.m11(), 1.0, 4.0) : 1.0;
    QImage part(canvas.size() * ratio, QImage::Format_RGB32);
    if (part.isNull()) {
        return;
    }
    part.fill(Qt::white);
    EmfPlaySetup setup;
    setup.firstRecord = m_firstRecord;
    setup.referenceToOutput = m_referenceToPicture * pictureToTarget *
                              QTransform::fromTranslate(-canvas.x(), -canvas.y()) *
                              QTransform::fromScale(ratio, ratio);
    setup.canvas = part.rect();
    setup.referencePixelsPerMm = m_referencePixelsPerMm;
    setup.recordLimit = m_recordLimit;
    {
        // The inner scope ends the painter before the image is drawn from.
        QPainter partPainter(&part);
        EmfPlayer player(m_bytes, setup, partPainter);
        player.play();
    }
    // Set only after playback, because a painter opened on an image with a pixel ratio would scale
    // the player's coordinates a second time. It makes the 300 pixels above cover 200 units again.
    part.setDevicePixelRatio(ratio);
    painter.drawImage(canvas.topLeft(), part);
}

bool EmfDocument::playPart(QPainter &painter, double scaleX, double scaleY, const QRect &pixels,
                           const std::atomic_bool *stop) const {
    EmfPlaySetup setup;
    setup.firstRecord = m_firstRecord;
    // `pixels` is measured in the scaled picture. At scale 2 with its corner at (100, 40), picture
    // point (60, 30) goes to (120, 60) and lands at (20, 20).
    setup.referenceToOutput = m_referenceToPicture * QTransform::fromScale(scaleX, scaleY) *
                              QTransform::fromTranslate(-pixels.x(), -pixels.y());
    setup.canvas = QRect(QPoint(0, 0), pixels.size());
    setup.referencePixelsPerMm = m_referencePixelsPerMm;
    setup.recordLimit = m_recordLimit;
    setup.stop = stop;
    EmfPlayer player(m_bytes, setup, painter);
    player.play();
    // Only a stop counts as failure; a playback that ends at the record limit or the budget still
    // returns true.
    return !player.stopped();
}

} // namespace picture::emf

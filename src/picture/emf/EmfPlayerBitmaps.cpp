// SPDX-License-Identifier: GPL-3.0-or-later
// The player's bitmap records: blits with and without a source bitmap, through the whole
// mapping, with the raster operations Qt can express.
#include "picture/MetafileRules.h"
#include "picture/emf/EmfConstants.h"
#include "picture/emf/EmfPlayer.h"
#include "picture/emf/EmfPlayerSupport.h"
#include "picture/emf/EmfRecord.h"
#include "picture/metafile/Dib.h"
#include "picture/metafile/DrawnShapes.h"
#include "picture/metafile/Reader.h"

#include <QPainter>
#include <cmath>

namespace picture::emf {

// Draws bitmap records, and blits that need no bitmap, onto the player's canvas. blit and
// stretchDiBits read a record, then choose between blitWithoutSource, which fills the mapped
// destination with a brush, and decodeBitmap followed by drawBitmap. Decoding is paid for by the
// pixel count in the header, before any pixel is unpacked, and both drawing methods ask admit
// before painting. A null image stands for a missing, unusable or unaffordable bitmap and is never
// drawn. The painter must be handed back with SourceOver and full opacity, as later records rely
// on it.
QImage EmfPlayer::decodeBitmap(const EmfRecord &record, const BitmapParts &parts, quint32 usage,
                               bool alpha) {
    const QByteArrayView info = record.part(parts.infoAt, parts.infoBytes);
    const QByteArrayView bits = record.part(parts.bitsAt, parts.bitsBytes);
    const qint64 pixels = metafile::dibPixels(info);
    if (info.isEmpty() || bits.isEmpty() || pixels <= 0 || !m_budget.spend(pixels)) {
        return {};
    }
    return metafile::decodeDib(info, bits, usage, alpha);
}

// [MS-EMF] 2.3.1 EMR_BITBLT, EMR_STRETCHBLT, EMR_ALPHABLEND
void EmfPlayer::blit(const EmfRecord &record) {
    metafile::Reader r(record.params());
    r.readRectL();
    const QPoint destAt = r.readPointL();
    const QPoint destSize = r.readPointL();
    const quint32 rop = r.readUInt32();
    const QPoint sourceAt = r.readPointL();
    r.skip(24);     // the source's transform
    r.readUInt32(); // background colour of the source
    const quint32 usage = r.readUInt32();
    const BitmapParts parts = readBitmapParts(r);
    const QPoint sourceSize = record.type != EmrBitBlt ? r.readPointL() : destSize;
    if (!r.ok() || !transformUsable()) {
        return;
    }
    const QRectF dest(destAt.x(), destAt.y(), destSize.x(), destSize.y());
    const QRect source = bitmapRect(sourceAt.x(), sourceAt.y(), sourceSize.x(), sourceSize.y());
    if (record.type == EmrAlphaBlend) {
        // In an alpha blend the field read as rop holds the blend settings instead: bits 16 to 23
        // are the constant alpha, bit 24 says the bitmap has its own. 0x01800000 gives 128, an
        // opacity of about 0.5, with source alpha on.
        const quint32 constantAlpha = (rop >> 16) & 0xFF;
        const bool sourceAlpha = (rop >> 24) & 0x01;
        const QImage image = decodeBitmap(record, parts, usage, sourceAlpha);
        drawBitmap(SrcCopy, dest, source, image, constantAlpha / 255.0);
        return;
    }
    // A record without a bitmap header comes here whatever its operation; blitWithoutSource
    // ignores those outside its switch, so a plain copy without a source draws nothing.
    if (parts.infoBytes == 0 || rop == Blackness || rop == Whiteness || rop == PatCopy ||
        rop == PatInvert || rop == DstInvert) {
        blitWithoutSource(rop, dest);
        return;
    }
    if (rop == NoOperation) {
        return;
    }
    const QImage image = decodeBitmap(record, parts, usage, false);
    drawBitmap(rop, dest, source, image);
}

// [MS-EMF] 2.3.1 EMR_STRETCHDIBITS, EMR_SETDIBITSTODEVICE
void EmfPlayer::stretchDiBits(const EmfRecord &record) {
    metafile::Reader r(record.params());
    r.readRectL();
    const QPoint destAt = r.readPointL();
    const QPoint sourceAt = r.readPointL();
    const QPoint sourceSize = r.readPointL();
    const BitmapParts parts = readBitmapParts(r);
    const quint32 usage = r.readUInt32();
    quint32 rop = SrcCopy;
    QPoint destSize = sourceSize;
    if (record.type == EmrStretchDiBits) {
        rop = r.readUInt32();
        destSize = r.readPointL();
    }
    if (!r.ok() || !transformUsable()) {
        return;
    }
    const QRectF dest(destAt.x(), destAt.y(), destSize.x(), destSize.y());
    if (rop == Blackness || rop == Whiteness || rop == PatCopy || rop == PatInvert ||
        rop == DstInvert) {
        blitWithoutSource(rop, dest);
        return;
    }
    if (rop == NoOperation) {
        return;
    }
    // Decoded before the source rectangle is worked out, because turning the rows round takes the
    // image's height.
    const QImage image = decodeBitmap(record, parts, usage, false);
    if (image.isNull()) {
        return;
    }
    // The source rectangle counts rows from the bottom of the bitmap.
    const qint64 rows = std::abs(qint64(sourceSize.y()));
    // In an image 100 rows high, 20 rows from y 10 start at 100 - 10 - 20 = 70 from the top. The
    // height is widened to 64 bits before std::abs, which the lowest 32-bit value would overflow.
    const QRect source =
        bitmapRect(sourceAt.x(), image.height() - sourceAt.y() - rows, sourceSize.x(), rows);
    drawBitmap(rop, dest, source, image);
}

void EmfPlayer::blitWithoutSource(quint32 rop, const QRectF &logicalDest) {
    QPainterPath logical;
    logical.addRect(logicalDest.normalized());
    const QPainterPath path = mapPath(logical);
    QBrush brush;
    int mode = QPainter::CompositionMode_SourceOver;
    switch (rop) {
    case Blackness:
        brush = QBrush(Qt::black);
        break;
    case Whiteness:
        brush = QBrush(Qt::white);
        break;
    case PatCopy:
        brush = outputBrush(m_dc.brush);
        break;
    case PatInvert:
        brush = outputBrush(m_dc.brush);
        mode = QPainter::RasterOp_SourceXorDestination;
        break;
    case DstInvert:
        // The colour plays no part, since NotDestination only flips what is there, but without a
        // brush style the check below would drop the record.
        brush = QBrush(Qt::white);
        mode = QPainter::RasterOp_NotDestination;
        break;
    default:
        return;
    }
    // The brush is tested before admit, which spends budget and marks the picture as drawn, so a
    // selected null brush does neither.
    if (brush.style() == Qt::NoBrush || !admit(path.controlPointRect())) {
        return;
    }
    m_painter.setCompositionMode(QPainter::CompositionMode(mode));
    m_painter.fillPath(path, brush);
    m_painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    m_shapeNotes.shape(DrawnShape::Kind::Rectangle, path, Qt::NoPen, brush, recordIndex());
}

void EmfPlayer::drawBitmap(quint32 rop, const QRectF &logicalDest, QRect source, QImage image,
                           double opacity) {
    if (image.isNull()) {
        return;
    }
    // A source outside the bitmap means the bitmap holds just the part to draw.
    if (source.isEmpty() || !image.rect().contains(source.normalized())) {
        source = image.rect();
    }
    const QPointF a = map(logicalDest.topLeft());
    const QPointF b = map(logicalDest.bottomRight());
    const QPointF c = map(logicalDest.topRight());
    if (!admit(QRectF(a, b).normalized().united(QRectF(c, c)))) {
        return;
    }
    // The bitmap goes through the whole mapping, mirroring and rotation included.
    const double w = logicalDest.width();
    const double h = logicalDest.height();
    // A flat destination would give a scale of 0, which partToOutput could not invert.
    if (w == 0 || h == 0) {
        return;
    }
    // Qt applies the leftmost factor first. With a source of 50 by 50 at (10, 0) and a destination
    // of 200 by 100 at (100, 100), pixel (35, 25) becomes (25, 25), then (100, 50), then (200,
    // 150), the destination's middle. Negative sides stay negative and so carry the mirroring.
    const QTransform imageToLogical =
        QTransform::fromTranslate(-source.x(), -source.y()) *
        QTransform::fromScale(w / source.width(), h / source.height()) *
        QTransform::fromTranslate(logicalDest.x(), logicalDest.y());
    const QTransform placement = imageToLogical * m_transform;
    if (!usableTransform(placement)) {
        return;
    }
    m_painter.setCompositionMode(picture::blitComposition(rop));
    m_painter.setOpacity(std::clamp(opacity, 0.0, 1.0));
    if (placement.type() <= QTransform::TxScale) {
        // Stretched or mirrored only: drawn into its rectangle, the painter left as it is.
        // Only the visible part is drawn, so no coordinate handed over leaves the canvas.
        const QImage part = image.copy(source).mirrored(placement.m11() < 0, placement.m22() < 0);
        // mirrored() has dealt with the signs, so only the size of the scale is left. With m11 =
        // -2 and a source 10 pixels wide, the flipped part covers 20 output pixels from the left
        // edge of the mapped source.
        const QTransform partToOutput =
            QTransform::fromScale(std::abs(placement.m11()), std::abs(placement.m22())) *
            QTransform::fromTranslate(placement.mapRect(QRectF(source)).left(),
                                      placement.mapRect(QRectF(source)).top());
        const QRectF target = partToOutput.mapRect(QRectF(part.rect()));
        const QRectF visible = target.intersected(QRectF(m_setup.canvas));
        if (!visible.isEmpty() && isFiniteRect(visible)) {
            // Finds the piece of the part that fills the visible area: a target from x -100 to 300
            // at scale 4, on a canvas starting at 0, is drawn from part pixel 25 on.
            const QRectF from = partToOutput.inverted().mapRect(visible);
            m_painter.drawImage(visible, part, from);
        }
    } else {
        // Under a turned painter Qt sets the whole clip up again, and once more after.
        const qint64 rects = m_dc.clipRegion ? m_dc.clipRegion->rectCount() : 0;
        if (m_budget.spend(2 * clipSetUpCost() + rects * rects)) {
            // Turning the painter discards the clip's set-up, so the next admit has to charge for
            // it again.
            m_clipSetUpPending = true;
            m_painter.setTransform(placement);
            m_painter.drawImage(source.topLeft(), image, source);
            m_painter.resetTransform();
        }
    }
    m_painter.setOpacity(1.0);
    m_painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

} // namespace picture::emf

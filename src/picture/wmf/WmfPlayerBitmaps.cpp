// SPDX-License-Identifier: GPL-3.0-or-later
// The player's bitmap records: blits with and without a source bitmap, and bitmaps set straight
// onto the output, with the raster operations Qt can express.
#include "picture/MetafileRules.h"
#include "picture/metafile/Dib.h"
#include "picture/metafile/Reader.h"
#include "picture/wmf/WmfConstants.h"
#include "picture/wmf/WmfPlayer.h"
#include "picture/wmf/WmfPlayerSupport.h"
#include "picture/wmf/WmfRecord.h"

#include <QPainter>
#include <cmath>

namespace picture::wmf {

// [MS-WMF] 2.3.3.12 META_PATBLT
void WmfPlayer::patBlt(const WmfRecord &record) {
    // The fields are read first and checked once with ok(), so a record that is cut short draws
    // nothing.
    metafile::Reader r(record.params);
    const quint32 rop = r.readUInt32();
    const BlitBox box = readBlitBox(r);
    if (r.ok()) {
        blitWithoutSource(rop, QRectF(box.x, box.y, box.width, box.height));
    }
}

// [MS-WMF] 2.3.1.1 META_BITBLT, 2.3.1.2 META_DIBBITBLT, 2.3.1.3 META_DIBSTRETCHBLT,
// 2.3.1.5 META_STRETCHBLT, 2.3.1.6 META_STRETCHDIB
void WmfPlayer::dibBlit(const WmfRecord &record) {
    metafile::Reader r(record.params);
    const quint16 function = record.function;
    // The function number's high byte counts the fixed parameter words, and the header adds 3.
    // DibStretchBlt, 0x0B41, is therefore 11 + 3 = 14 words long without a bitmap.
    const quint32 recordWords = record.words;
    const quint32 rop = r.readUInt32();
    // The bitmap is absent when the record has just the fixed fields.
    const bool hasBitmap = recordWords != quint32(function >> 8) + 3;
    quint16 usage = 0;
    if (function == StretchDib) {
        usage = r.readUInt16();
    }
    qint16 srcHeight = 0;
    qint16 srcWidth = 0;
    qint16 srcY = 0;
    qint16 srcX = 0;
    // These two records hold just a source origin, y before x. Their source size is taken from the
    // destination further down.
    if (function == DibBitBlt || function == BitBlt) {
        srcY = r.readInt16();
        srcX = r.readInt16();
        // The form without a bitmap has an extra unused word here. Unless it is skipped, the
        // destination box is read one word too early.
        if (!hasBitmap) {
            r.readInt16();
        }
    } else {
        const BlitBox source = readBlitBox(r);
        srcHeight = source.height;
        srcWidth = source.width;
        srcY = source.y;
        srcX = source.x;
        if (!hasBitmap && (function == DibStretchBlt || function == StretchBlt)) {
            r.readInt16();
        }
    }
    const BlitBox to = readBlitBox(r);
    if (!r.ok()) {
        return;
    }
    const QRectF dest(to.x, to.y, to.width, to.height);
    if (!hasBitmap) {
        blitWithoutSource(rop, dest);
        return;
    }
    if (rop == NoOperation) {
        return;
    }
    // These operations ignore the source, so the bitmap is not decoded and its contents cannot
    // affect the result.
    if (rop == Blackness || rop == Whiteness || rop == PatCopy || rop == PatInvert ||
        rop == DstInvert) {
        blitWithoutSource(rop, dest);
        return;
    }
    // Measuring needs just the destination, so the cost of decoding is avoided.
    if (!m_painter) {
        admit(toOutputRect(to.x, to.y, to.x + to.width, to.y + to.height));
        return;
    }
    // The older bitmap format has no colour table, so its decoder is given the current text and
    // background colours. Both decoders start at r.rest(), which is the bitmap only after all the
    // fields before it were read.
    const bool oldBitmap = function == BitBlt || function == StretchBlt;
    const QImage image = oldBitmap
                             ? metafile::decodeBitmap16(r.rest(), m_dc.textColor, m_dc.bkColor)
                             : metafile::decodePackedDib(r.rest(), usage);
    if (image.isNull()) {
        return;
    }
    // Without a source size of its own, a 20 by 10 destination takes 20 by 10 source pixels.
    if (function == DibBitBlt || function == BitBlt) {
        srcWidth = to.width;
        srcHeight = to.height;
    }
    QRect source(srcX, srcY, std::abs(srcWidth), std::abs(srcHeight));
    // With 100 rows, srcY 10 and height 30, the top becomes 100 - 10 - 30 = 60.
    if (function == StretchDib) {
        // StretchDIBits counts source rows from the bottom of the bitmap.
        source.moveTop(image.height() - srcY - std::abs(srcHeight));
    }
    drawBitmap(rop, dest, source, image);
}

// [MS-WMF] 2.3.1.4 META_SETDIBTODEV
void WmfPlayer::setDibToDev(const WmfRecord &record) {
    metafile::Reader r(record.params);
    const quint16 usage = r.readUInt16();
    r.readUInt16();                       // scan count
    r.readUInt16();                       // start scan
    const QPoint source = r.readPointS(); // y, x
    const BlitBox to = readBlitBox(r);
    // The record stores y first, so the point's x() holds the source y and its y() the source x.
    const qint16 srcY = qint16(source.x());
    const qint16 srcX = qint16(source.y());
    if (!r.ok()) {
        return;
    }
    if (!m_painter) {
        admit(toOutputRect(to.x, to.y, to.x + to.width, to.y + to.height));
        return;
    }
    const QImage image = metafile::decodePackedDib(r.rest(), usage);
    // The record has no raster operation and no source size: it is a plain copy, with as many
    // source pixels as the destination has logical units.
    if (!image.isNull()) {
        drawBitmap(SrcCopy, QRectF(to.x, to.y, to.width, to.height),
                   QRect(srcX, srcY, std::abs(to.width), std::abs(to.height)), image);
    }
}

// Uses m_painter without a test, so callers must return earlier when only measuring.
void WmfPlayer::drawBitmap(quint32 rasterOp, const QRectF &logicalDest, const QRect &source,
                           QImage image) {
    const QRect sourceRect = source.intersected(image.rect());
    if (image.isNull() || sourceRect.isEmpty()) {
        return;
    }
    // The corners are mapped one by one to keep their order. If a.x is 50 and b.x is 20, the
    // normalized rectangle runs from 20 to 50 and the image is mirrored in x. Either a negative
    // size or a reversed axis can cause this.
    const QPointF a = toOutput(logicalDest.left(), logicalDest.top());
    const QPointF b = toOutput(logicalDest.left() + logicalDest.width(),
                               logicalDest.top() + logicalDest.height());
    const QRectF dest = QRectF(a, b).normalized();
    // Must come before drawImage(), as a pending clip is handed to Qt by way of admit().
    if (!admit(dest)) {
        return;
    }
    const bool mirrorX = b.x() < a.x();
    const bool mirrorY = b.y() < a.y();
    QRect from = sourceRect;
    // The source part is cut out before mirroring, because mirroring the whole image would move
    // that part elsewhere. The copy starts at 0,0, so the source rectangle is replaced as well.
    if (mirrorX || mirrorY) {
        image = image.copy(sourceRect).mirrored(mirrorX, mirrorY);
        from = image.rect();
    }
    m_painter->setCompositionMode(picture::blitComposition(rasterOp));
    m_painter->drawImage(dest, image, from);
    // Later records draw with the same painter and would otherwise inherit this blit's mode.
    m_painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

// Also called while measuring, so it leaves the painter to fillOutputArea(). An operation not
// listed in the switch neither draws nor adds to the bounds.
void WmfPlayer::blitWithoutSource(quint32 rasterOp, const QRectF &logicalDest) {
    QPainterPath path;
    path.addRect(toOutputRect(logicalDest.left(), logicalDest.top(), logicalDest.right(),
                              logicalDest.bottom()));
    constexpr DrawnShape::Kind kRect = DrawnShape::Kind::Rectangle;
    // The -1 is fillOutputArea()'s default mode, spelled out just to reach the shape kind after
    // it.
    switch (rasterOp) {
    case Blackness:
        fillOutputArea(path, QBrush(Qt::black), -1, kRect);
        break;
    case Whiteness:
        fillOutputArea(path, QBrush(Qt::white), -1, kRect);
        break;
    case PatCopy:
        fillOutputArea(path, outputBrush(m_dc.brush), -1, kRect);
        break;
    // XOR with the brush undoes itself when the same area is filled twice.
    case PatInvert:
        fillOutputArea(path, outputBrush(m_dc.brush), QPainter::RasterOp_SourceXorDestination,
                       kRect);
        break;
    // The result depends on the destination alone; the white brush just covers the area to invert.
    case DstInvert:
        fillOutputArea(path, QBrush(Qt::white), QPainter::RasterOp_NotDestination, kRect);
        break;
    default:
        break;
    }
}

} // namespace picture::wmf

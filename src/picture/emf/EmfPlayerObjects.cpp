// SPDX-License-Identifier: GPL-3.0-or-later
// The player's object records: pens, brushes, fonts and palettes created into the object table,
// selected into the device context and deleted.
#include "picture/emf/EmfConstants.h"
#include "picture/emf/EmfPlayer.h"
#include "picture/emf/EmfPlayerSupport.h"
#include "picture/emf/EmfRecord.h"
#include "picture/metafile/DeviceContext.h"
#include "picture/metafile/Dib.h"
#include "picture/metafile/Reader.h"
#include "picture/metafile/Text.h"

namespace picture::emf {

// [MS-EMF] 2.3.7 EMR_CREATEPEN
void EmfPlayer::createPen(const EmfRecord &record) {
    metafile::Reader r(record.params());
    const quint32 index = r.readUInt32();
    metafile::Pen pen;
    pen.style = r.readUInt32();
    const qint32 width = r.readInt32();
    r.readInt32();
    pen.color = colorRef(r.readUInt32());
    // One check after the last field covers all the reads above, so a record cut short leaves the
    // object table as it was.
    if (!r.ok()) {
        return;
    }
    // A negative width counts by its size, taken as a double so that the lowest 32-bit value has a
    // positive counterpart. Width 0 asks for a cosmetic pen, which outputPen draws one pixel wide
    // at every scale.
    pen.width = std::abs(double(width));
    pen.cosmetic = width == 0;
    m_objects.put(index, pen);
}

// [MS-EMF] 2.3.7 EMR_EXTCREATEPEN
void EmfPlayer::extCreatePen(const EmfRecord &record) {
    metafile::Reader r(record.params());
    const quint32 index = r.readUInt32();
    r.skip(16); // the bitmap of a pattern pen, drawn in its colour here
    metafile::Pen pen;
    pen.style = r.readUInt32();
    const quint32 width = r.readUInt32();
    const quint32 brushStyle = r.readUInt32();
    pen.color = colorRef(r.readUInt32());
    r.readUInt32(); // hatch
    const quint32 entries = r.readUInt32();
    if (!r.ok()) {
        return;
    }
    // Without the geometric bit the pen is cosmetic too, and outputPen then ignores the width
    // stored below.
    pen.cosmetic = !(pen.style & PenGeometric) || width == 0;
    pen.width = std::min<double>(width, 0x7FFFFFFF);
    pen.visible = brushStyle != BrushNull;
    // Dashes are read only if the style asks for them, their number is within the limit and all
    // their bytes are there: 8 entries need 32. Otherwise the pen is still stored, with no dashes.
    if ((pen.style & PenStyleMask) == PenUserStyle && entries <= quint32(kMaxUserDashes) &&
        qint64(entries) * 4 <= r.remaining()) {
        for (quint32 i = 0; i < entries; ++i) {
            pen.dashes.push_back(r.readUInt32());
        }
    }
    m_objects.put(index, pen);
}

// [MS-EMF] 2.3.7 EMR_CREATEBRUSHINDIRECT
void EmfPlayer::createBrush(const EmfRecord &record) {
    metafile::Reader r(record.params());
    const quint32 index = r.readUInt32();
    const quint32 style = r.readUInt32();
    const quint32 color = r.readUInt32();
    const quint32 hatch = r.readUInt32();
    if (!r.ok()) {
        return;
    }
    metafile::Brush brush;
    brush.color = colorRef(color);
    if (style == BrushNull) {
        brush.kind = metafile::Brush::Kind::Null;
    } else if (style == BrushHatched) {
        brush.kind = metafile::Brush::Kind::Hatched;
        brush.hatch = hatch;
    } else if (style != BrushSolid) {
        // Styles other than solid, null and hatched are not drawn from this record, so the
        // fallback replaces its colour.
        brush.color = kPatternFallback;
    }
    m_objects.put(index, brush);
}

// [MS-EMF] 2.3.7 EMR_CREATEMONOBRUSH, EMR_CREATEDIBPATTERNBRUSHPT
void EmfPlayer::createPatternBrush(const EmfRecord &record) {
    const bool mono = record.type == EmrCreateMonoBrush;
    metafile::Reader r(record.params());
    const quint32 index = r.readUInt32();
    const quint32 usage = r.readUInt32();
    const BitmapParts parts = readBitmapParts(r);
    if (!r.ok()) {
        return;
    }
    metafile::Brush brush;
    // Set first, so a pattern that is too large, cannot be paid for or fails to decode still
    // leaves a brush under this index to select.
    brush.color = kPatternFallback;
    // The header's pixel count is held against the largest square before decoding, and each side
    // against the limit after it, since a long thin strip passes by area alone. m_keptBitmaps
    // accounts for the memory the brush goes on holding, apart from the work decodeBitmap charges.
    const qint64 pixels = metafile::dibPixels(record.part(parts.infoAt, parts.infoBytes));
    if (pixels > 0 && pixels <= qint64(kMaxPatternSide) * kMaxPatternSide &&
        m_keptBitmaps.take(pixels * kPictureBytesPerPixel)) {
        QImage pattern = decodeBitmap(record, parts, mono ? 0 : usage, false);
        if (!pattern.isNull() && pattern.width() <= kMaxPatternSide &&
            pattern.height() <= kMaxPatternSide) {
            if (mono) {
                QImage bits(pattern.size(), QImage::Format_Mono);
                bits.setColorCount(2);
                for (int y = 0; y < pattern.height(); ++y) {
                    for (int x = 0; x < pattern.width(); ++x) {
                        // In a mono image setPixel takes an index, not a colour: grey 127 becomes
                        // 0 and grey 128 becomes 1.
                        bits.setPixel(x, y, qGray(pattern.pixel(x, y)) < 128 ? 0 : 1);
                    }
                }
                pattern = bits;
                brush.mono = true;
            }
            brush.kind = metafile::Brush::Kind::Pattern;
            brush.pattern = pattern;
        }
    }
    m_objects.put(index, brush);
}

// [MS-EMF] 2.3.7 EMR_EXTCREATEFONTINDIRECTW
void EmfPlayer::createFont(const EmfRecord &record) {
    metafile::Reader r(record.params());
    const quint32 index = r.readUInt32();
    metafile::Font font;
    font.height = r.readInt32();
    font.width = r.readInt32();
    font.escapement = r.readInt32();
    r.readInt32(); // orientation: Windows draws with the escapement
    font.weight = r.readInt32();
    metafile::readFontStyleBytes(r, font);
    if (!r.ok()) {
        return;
    }
    QString face;
    // A name may fill all 32 units without a closing zero, and a shorter record ends the loop
    // before a read could fail.
    for (int i = 0; i < 32 && r.remaining() >= 2; ++i) {
        const char16_t c = r.readUInt16();
        if (c == 0) {
            break;
        }
        face.append(QChar(c));
    }
    font.faceName = face;
    m_objects.put(index, font);
}

// The flag bit in the index tells stock objects from those in the table. A stock object lives in
// the local optional, so the pointer to it is good only until this method returns. An index with
// nothing behind it leaves the current selection alone.
void EmfPlayer::selectObject(quint32 index) {
    std::optional<metafile::Object> stock;
    const metafile::Object *object = nullptr;
    if (index & kStockObjectFlag) {
        stock = stockObject(index);
        object = stock ? &*stock : nullptr;
    } else {
        object = m_objects.find(index);
    }
    if (!object) {
        return;
    }
    metafile::selectObject(*object, m_dc);
}

// [MS-EMF] 2.3.7 EMR_CREATEPALETTE
void EmfPlayer::createPalette(const EmfRecord &record) {
    metafile::Reader r(record.params());
    const quint32 index = r.readUInt32();
    if (r.ok()) {
        // The colours are not kept; the placeholder only occupies the index, so that later select
        // and delete records find an entry there.
        m_objects.put(index, metafile::Placeholder{});
    }
}

// [MS-EMF] 2.3.8 EMR_SELECTOBJECT
void EmfPlayer::selectObjectRecord(const EmfRecord &record) {
    metafile::Reader r(record.params());
    const quint32 index = r.readUInt32();
    if (r.ok()) {
        selectObject(index);
    }
}

// [MS-EMF] 2.3.8 EMR_DELETEOBJECT
void EmfPlayer::deleteObject(const EmfRecord &record) {
    metafile::Reader r(record.params());
    const quint32 index = r.readUInt32();
    if (r.ok()) {
        m_objects.remove(index);
    }
}

} // namespace picture::emf

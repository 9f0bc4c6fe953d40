// SPDX-License-Identifier: GPL-3.0-or-later
// The player's object records: pens, brushes, fonts, regions and palettes created into the
// object table, selected into the device context and deleted.
#include "picture/metafile/DeviceContext.h"
#include "picture/metafile/Dib.h"
#include "picture/metafile/Reader.h"
#include "picture/metafile/Region.h"
#include "picture/metafile/Text.h"
#include "picture/wmf/WmfConstants.h"
#include "picture/wmf/WmfPlayer.h"
#include "picture/wmf/WmfPlayerSupport.h"
#include "picture/wmf/WmfRecord.h"

#include <algorithm>

namespace picture::wmf {

// [MS-WMF] 2.3.4.5 META_CREATEPENINDIRECT
void WmfPlayer::createPenIndirect(const WmfRecord &record) {
    metafile::Reader r(record.params);
    metafile::Pen pen;
    pen.style = r.readUInt16();
    pen.width = r.readInt16();
    r.readInt16();
    pen.color = colorRef(r.readUInt32());
    // A truncated record still creates an object, so the indexes after it stay right.
    m_objects.add(r.ok() ? metafile::Object(pen) : metafile::Object(metafile::Placeholder{}));
}

// [MS-WMF] 2.3.4.1 META_CREATEBRUSHINDIRECT
void WmfPlayer::createBrushIndirect(const WmfRecord &record) {
    metafile::Reader r(record.params);
    metafile::Brush brush;
    const quint16 style = r.readUInt16();
    brush.color = colorRef(r.readUInt32());
    brush.hatch = r.readUInt16();
    if (style == BrushNull) {
        brush.kind = metafile::Brush::Kind::Null;
    } else if (style == BrushHatched) {
        brush.kind = metafile::Brush::Kind::Hatched;
    } else if (style == BrushPattern || style == BrushDibPattern) {
        brush.color = metafile::kPatternFallback;
    }
    m_objects.add(r.ok() ? metafile::Object(brush) : metafile::Object(metafile::Placeholder{}));
}

// [MS-WMF] 2.3.4.8 META_DIBCREATEPATTERNBRUSH
void WmfPlayer::dibCreatePatternBrush(const WmfRecord &record) {
    metafile::Reader r(record.params);
    metafile::Brush brush;
    r.readUInt16(); // style: the bitmap follows either way
    const quint16 usage = r.readUInt16();
    const qint64 pixels = metafile::dibPixels(r.rest());
    if (pixels > 0 && m_keptBitmaps.take(pixels * kPictureBytesPerPixel)) {
        brush.pattern = metafile::decodePackedDib(r.rest(), usage);
    }
    if (brush.pattern.isNull()) {
        brush.color = metafile::kPatternFallback;
    } else {
        brush.kind = metafile::Brush::Kind::Pattern;
    }
    m_objects.add(brush);
}

// [MS-WMF] 2.3.4.4 META_CREATEPATTERNBRUSH
void WmfPlayer::createPatternBrush(const WmfRecord &) {
    metafile::Brush brush;
    brush.color = metafile::kPatternFallback;
    m_objects.add(brush);
}

// [MS-WMF] 2.3.4.2 META_CREATEFONTINDIRECT
void WmfPlayer::createFontIndirect(const WmfRecord &record) {
    metafile::Reader r(record.params);
    metafile::Font font;
    font.height = r.readInt16();
    font.width = r.readInt16();
    font.escapement = r.readInt16();
    r.readInt16(); // orientation: Windows uses the escapement for both
    font.weight = r.readInt16();
    metafile::readFontStyleBytes(r, font);
    if (!r.ok()) {
        m_objects.add(metafile::Placeholder{});
        return;
    }
    font.faceName =
        metafile::decodeFaceName(r.readBytes(std::min<qsizetype>(r.remaining(), 32)), font.charset);
    m_objects.add(font);
}

// [MS-WMF] 2.3.4.6 META_CREATEREGION
void WmfPlayer::createRegion(const WmfRecord &record) {
    metafile::Reader r(record.params);
    r.skip(10); // chain, object type, object count, region size
    const quint16 scanCount = r.readUInt16();
    r.readUInt16(); // longest scan
    const qint16 left = r.readInt16();
    const qint16 top = r.readInt16();
    const qint16 right = r.readInt16();
    const qint16 bottom = r.readInt16();
    if (!r.ok()) {
        m_objects.add(metafile::Placeholder{});
        return;
    }
    // The scans are taken as plain rectangles and joined by union: their order and overlaps
    // are the file's, and Qt's band structure is never built from them directly.
    std::vector<QRect> rects;
    bool scansOk = true;
    for (int scan = 0; scan < scanCount && scansOk; ++scan) {
        const quint16 count = r.readUInt16();
        const qint16 scanTop = r.readInt16();
        const qint16 scanBottom = r.readInt16();
        if (!r.ok() || qint64(count) * 2 + 2 > r.remaining()) {
            scansOk = false;
            break;
        }
        for (int i = 0; i + 1 < count; i += 2) {
            const qint16 x1 = r.readInt16();
            const qint16 x2 = r.readInt16();
            if (x2 > x1 && scanBottom > scanTop) {
                rects.emplace_back(QPoint(x1, scanTop), QPoint(x2 - 1, scanBottom - 1));
            }
        }
        if (count % 2 != 0) {
            r.readInt16();
        }
        r.readUInt16(); // the count again
        scansOk = r.ok();
    }
    std::optional<QRegion> region;
    if (scansOk && !rects.empty()) {
        region = uniteRegion(std::move(rects));
    } else if (right > left && bottom > top) {
        region = QRegion(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)));
    } else {
        region = QRegion();
    }
    // A region too complex to use still takes its slot, so the indexes after it stay right.
    m_objects.add(region ? metafile::Object(*region) : metafile::Object(metafile::Placeholder{}));
}

// [MS-WMF] 2.3.4.3 META_CREATEPALETTE
void WmfPlayer::createPalette(const WmfRecord &) {
    m_objects.add(metafile::Placeholder{});
}

// [MS-WMF] 2.3.4.10 META_SELECTOBJECT
void WmfPlayer::selectObject(const WmfRecord &record) {
    metafile::Reader r(record.params);
    const std::optional<quint16> index = readWord(r);
    const metafile::Object *object = index ? m_objects.find(*index) : nullptr;
    if (!object) {
        return;
    }
    if (metafile::selectObject(*object, m_dc)) {
        return;
    }
    // Selecting a region sets the clip.
    if (const auto *region = std::get_if<QRegion>(object)) {
        setClip(toOutputRegion(*region));
    }
}

// [MS-WMF] 2.3.4.7 META_DELETEOBJECT
void WmfPlayer::deleteObject(const WmfRecord &record) {
    metafile::Reader r(record.params);
    if (const auto index = readWord(r)) {
        m_objects.remove(*index);
    }
}

} // namespace picture::wmf

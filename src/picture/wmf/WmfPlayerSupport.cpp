// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/wmf/WmfPlayerSupport.h"

#include "picture/metafile/Reader.h"
#include "picture/wmf/WmfConstants.h"
#include "picture/wmf/WmfRecord.h"

#include <algorithm>
#include <cmath>

namespace picture::wmf {

// Both words are read before the one check, so a record ending between y and x yields no point
// rather than half of one.
std::optional<QPointF> readPoint(metafile::Reader &r) {
    const qint16 y = r.readInt16();
    const qint16 x = r.readInt16();
    if (!r.ok()) {
        return std::nullopt;
    }
    return QPointF(x, y);
}

std::optional<quint16> readWord(metafile::Reader &r) {
    const quint16 value = r.readUInt16();
    if (!r.ok()) {
        return std::nullopt;
    }
    return value;
}

std::optional<QColor> readColor(metafile::Reader &r) {
    const quint32 value = r.readUInt32();
    if (!r.ok()) {
        return std::nullopt;
    }
    return colorRef(value);
}

BlitBox readBlitBox(metafile::Reader &r) {
    const QPoint size = r.readPointS();   // height, width
    const QPoint corner = r.readPointS(); // y, x
    // Stored words 20, 50, 7, 3 mean height 20, width 50, y 7, x 3, and so give {3, 7, 50, 20}.
    return {qint16(corner.y()), qint16(corner.x()), qint16(size.y()), qint16(size.x())};
}

LogicalBox readBox(metafile::Reader &r) {
    // The reverse of a 16-bit rectangle's order.
    const metafile::RectL reversed = r.readRectS();
    // Stored words 40, 30, 10, 5 are bottom, right, top, left and come out as left 5, top 10,
    // right 30, bottom 40. A short record is not reported here, so callers check r.ok()
    // themselves.
    return {qint16(reversed.bottom), qint16(reversed.right), qint16(reversed.top),
            qint16(reversed.left)};
}

} // namespace picture::wmf

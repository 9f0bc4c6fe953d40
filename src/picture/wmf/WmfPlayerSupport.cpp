// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/wmf/WmfPlayerSupport.h"

#include "picture/metafile/Reader.h"
#include "picture/wmf/WmfConstants.h"
#include "picture/wmf/WmfRecord.h"

#include <algorithm>
#include <cmath>

namespace picture::wmf {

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

LogicalBox readBox(metafile::Reader &r) {
    LogicalBox box;
    box.bottom = r.readInt16();
    box.right = r.readInt16();
    box.top = r.readInt16();
    box.left = r.readInt16();
    return box;
}

} // namespace picture::wmf

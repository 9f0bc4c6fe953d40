// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/metafile/Reader.h"

#include <cstring>

namespace picture::metafile {

// Checks every read against the bytes left before the position moves. The first failure sticks:
// later reads fail as well, even ones that would fit, so a handler can read a run of fields and
// test ok() once at the end.
bool Reader::take(qsizetype count) {
    if (m_failed || count < 0 || count > remaining()) {
        m_failed = true;
        return false;
    }
    return true;
}

quint8 Reader::readUInt8() {
    if (!take(1)) {
        return 0;
    }
    return quint8(m_bytes[m_pos++]);
}

quint16 Reader::readUInt16() {
    if (!take(2)) {
        return 0;
    }
    // Converted to unsigned first, since a negative char would spread its sign into the high byte;
    // bytes 0x34, 0x12 give 0x1234.
    const auto low = quint8(m_bytes[m_pos]);
    const auto high = quint8(m_bytes[m_pos + 1]);
    m_pos += 2;
    return quint16(low | (high << 8));
}

qint16 Reader::readInt16() {
    return qint16(readUInt16());
}

quint32 Reader::readUInt32() {
    // The low half must be read first, in a statement of its own, to fix the byte order.
    const quint32 low = readUInt16();
    const quint32 high = readUInt16();
    return low | (high << 16);
}

qint32 Reader::readInt32() {
    return qint32(readUInt32());
}

float Reader::readFloat() {
    const quint32 bits = readUInt32();
    float value = 0;
    // Copies the bit pattern as it is; a cast would convert the number instead.
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

QByteArrayView Reader::readBytes(qsizetype count) {
    if (!take(count)) {
        return {};
    }
    // A view into the record, not a copy, so it is good only while the record's bytes exist.
    const QByteArrayView bytes = m_bytes.sliced(m_pos, count);
    m_pos += count;
    return bytes;
}

void Reader::skip(qsizetype count) {
    if (take(count)) {
        m_pos += count;
    }
}

QPoint Reader::readPointL() {
    const qint32 x = readInt32();
    const qint32 y = readInt32();
    return {x, y};
}

QPoint Reader::readPointS() {
    const qint16 x = readInt16();
    const qint16 y = readInt16();
    return {x, y};
}

RectL Reader::readRectL() {
    RectL rect;
    rect.left = readInt32();
    rect.top = readInt32();
    rect.right = readInt32();
    rect.bottom = readInt32();
    return rect;
}

RectL Reader::readRectS() {
    const QPoint topLeft = readPointS();
    const QPoint bottomRight = readPointS();
    return {topLeft.x(), topLeft.y(), bottomRight.x(), bottomRight.y()};
}

std::optional<std::vector<quint32>> Reader::readCounts(quint32 count, int bytesEach) {
    // The product is taken in 64 bits so that a huge count cannot wrap, and it is tested before
    // memory is reserved. The reader is not marked as failed here, so callers must test the result
    // itself.
    if (qint64(count) * bytesEach > remaining()) {
        return std::nullopt;
    }
    std::vector<quint32> counts;
    counts.reserve(count);
    for (quint32 i = 0; i < count; ++i) {
        counts.push_back(bytesEach == 2 ? readUInt16() : readUInt32());
    }
    return counts;
}

} // namespace picture::metafile

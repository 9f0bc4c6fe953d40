// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/emf/EmfReader.h"

#include "picture/emf/EmfConstants.h"

#include <cstring>

namespace picture::emf {

// Bounds-checks the reads of one record and splits a metafile into records. take() moves nothing,
// so the caller advances m_pos after it returns true. Wider fields are built from the narrow
// reads, which leaves the bounds test in this one place. Failure is sticky: after one refused
// count, later reads give zero even if bytes remain. The walker uses a reader of its own on the
// eight bytes of type and size.
bool EmfReader::take(qsizetype count) {
    if (m_failed || count < 0 || count > remaining()) {
        m_failed = true;
        return false;
    }
    return true;
}

quint8 EmfReader::readUInt8() {
    if (!take(1)) {
        return 0;
    }
    return quint8(m_bytes[m_pos++]);
}

quint16 EmfReader::readUInt16() {
    if (!take(2)) {
        return 0;
    }
    const auto low = quint8(m_bytes[m_pos]);
    const auto high = quint8(m_bytes[m_pos + 1]);
    m_pos += 2;
    return quint16(low | (high << 8));
}

qint16 EmfReader::readInt16() {
    return qint16(readUInt16());
}

quint32 EmfReader::readUInt32() {
    // Two statements, because the operands of | have no fixed evaluation order and the low half
    // must be read first: bytes 78 56 34 12 give 0x12345678.
    const quint32 low = readUInt16();
    const quint32 high = readUInt16();
    return low | (high << 16);
}

qint32 EmfReader::readInt32() {
    return qint32(readUInt32());
}

float EmfReader::readFloat() {
    const quint32 bits = readUInt32();
    float value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

void EmfReader::skip(qsizetype count) {
    if (take(count)) {
        m_pos += count;
    }
}

QPoint EmfReader::readPointL() {
    const qint32 x = readInt32();
    const qint32 y = readInt32();
    return {x, y};
}

QPoint EmfReader::readPointS() {
    const qint16 x = readInt16();
    const qint16 y = readInt16();
    return {x, y};
}

EmfRectL EmfReader::readRectL() {
    EmfRectL rect;
    rect.left = readInt32();
    rect.top = readInt32();
    rect.right = readInt32();
    rect.bottom = readInt32();
    return rect;
}

QByteArrayView EmfRecord::part(quint32 offset, quint32 size) const {
    // Comparing size with what is left after offset avoids a 32-bit sum that could wrap:
    // 0xFFFFFFF0 + 0x20 would come out as 0x10.
    if (offset > quint64(bytes.size()) || size > quint64(bytes.size()) - offset) {
        return {};
    }
    return bytes.sliced(offset, size);
}

std::optional<EmfRecord> EmfRecordWalker::next() {
    const qsizetype left = m_file.size() - m_offset;
    if (left < 8) {
        return std::nullopt;
    }
    EmfReader header(m_file.sliced(m_offset, 8));
    const quint32 type = header.readUInt32();
    const quint32 size = header.readUInt32();
    if (size < 8 || size % 4 != 0 || qint64(size) > left) {
        m_broken = true;
        return std::nullopt;
    }
    if (type == EmrEof) {
        return std::nullopt;
    }
    EmfRecord record{type, m_file.sliced(m_offset, size)};
    m_offset += size;
    return record;
}

} // namespace picture::emf

// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/wmf/WmfRecordReader.h"

#include "picture/wmf/WmfConstants.h"

namespace picture::wmf {

// Checks that count bytes are left but does not move the position. Failure sticks: after one short
// read, later reads give zero or an empty view, so a caller can read several values and check
// once.
bool WmfRecordReader::take(qsizetype count) {
    if (m_failed || count < 0 || count > remaining()) {
        m_failed = true;
        return false;
    }
    return true;
}

quint8 WmfRecordReader::readUInt8() {
    if (!take(1)) {
        return 0;
    }
    return quint8(m_params[m_pos++]);
}

quint16 WmfRecordReader::readUInt16() {
    if (!take(2)) {
        return 0;
    }
    // The casts to quint8 stop bytes of 0x80 and above from being sign-extended. Bytes 0x34, 0x12
    // give 0x1234.
    const auto low = quint8(m_params[m_pos]);
    const auto high = quint8(m_params[m_pos + 1]);
    m_pos += 2;
    return quint16(low | (high << 8));
}

qint16 WmfRecordReader::readInt16() {
    return qint16(readUInt16());
}

quint32 WmfRecordReader::readUInt32() {
    // The low word comes first. With only 3 bytes left, the low word is real and the high one
    // zero, and the reader is marked as failed.
    const quint32 low = readUInt16();
    const quint32 high = readUInt16();
    return low | (high << 16);
}

QByteArrayView WmfRecordReader::readBytes(qsizetype count) {
    if (!take(count)) {
        return {};
    }
    // The result points into the parameters and is not a copy.
    const QByteArrayView bytes = m_params.sliced(m_pos, count);
    m_pos += count;
    return bytes;
}

void WmfRecordReader::skip(qsizetype count) {
    // Skipping past the end leaves the position where it was and marks the reader as failed.
    if (take(count)) {
        m_pos += count;
    }
}

std::optional<WmfRecord> WmfRecordWalker::next() {
    constexpr qsizetype kRecordHeaderBytes = 6;
    const qsizetype left = m_records.size() - m_offset;
    if (left < kRecordHeaderBytes) {
        return std::nullopt;
    }
    WmfRecordReader header(m_records.sliced(m_offset, kRecordHeaderBytes));
    const quint32 words = header.readUInt32();
    const quint16 function = header.readUInt16();
    if (words < 3 || qint64(words) * 2 > left) {
        m_broken = true;
        return std::nullopt;
    }
    if (function == EndOfFile) {
        return std::nullopt;
    }
    // A size of 5 words is 10 bytes: 6 of header and 4 of parameters.
    const qsizetype bytes = qsizetype(words) * 2;
    WmfRecord record{function, words,
                     m_records.sliced(m_offset + kRecordHeaderBytes, bytes - kRecordHeaderBytes)};
    m_offset += bytes;
    return record;
}

} // namespace picture::wmf

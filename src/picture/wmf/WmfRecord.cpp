// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/wmf/WmfRecord.h"

#include "picture/metafile/Reader.h"
#include "picture/wmf/WmfConstants.h"

namespace picture::wmf {

std::optional<WmfRecord> WmfRecordWalker::next() {
    constexpr qsizetype kRecordHeaderBytes = 6;
    const qsizetype left = m_records.size() - m_offset;
    // Too few bytes for a header ends the walk without marking it broken.
    if (left < kRecordHeaderBytes) {
        return std::nullopt;
    }
    metafile::Reader header(m_records.sliced(m_offset, kRecordHeaderBytes));
    const quint32 words = header.readUInt32();
    const quint16 function = header.readUInt16();
    // The size includes the 3-word header, so anything smaller could not move the walk forward.
    // Doubling in 64 bits keeps a huge size from wrapping round to one that fits.
    if (words < 3 || qint64(words) * 2 > left) {
        m_broken = true;
        return std::nullopt;
    }
    if (function == EndOfFile) {
        return std::nullopt;
    }
    const qsizetype bytes = qsizetype(words) * 2;
    // The parameters are a view into the walker's bytes, so the underlying buffer must outlive the
    // record.
    WmfRecord record{function, words,
                     m_records.sliced(m_offset + kRecordHeaderBytes, bytes - kRecordHeaderBytes)};
    m_offset += bytes;
    return record;
}

} // namespace picture::wmf

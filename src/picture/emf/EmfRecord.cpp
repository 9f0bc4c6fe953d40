// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/emf/EmfRecord.h"

#include "picture/emf/EmfConstants.h"
#include "picture/metafile/Reader.h"

namespace picture::emf {

// Cuts a metafile into records and a record into parts, as views into the caller's bytes. part()
// tests size against the room after offset, so no 32-bit sum can wrap. next() moves on only when
// it returns a record, so once it returns none, further calls do the same.
QByteArrayView EmfRecord::part(quint32 offset, quint32 size) const {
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
    metafile::Reader header(m_file.sliced(m_offset, 8));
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

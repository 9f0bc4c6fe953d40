// SPDX-License-Identifier: GPL-3.0-or-later
// One record of an enhanced metafile and the walk through the records after the header.
#pragma once

#include <QByteArrayView>
#include <QtGlobal>
#include <optional>

namespace picture::emf {

// One record: its type and all of its bytes, the type and size fields included, so that the
// offsets records give (counted from the record's start) index `bytes` directly.
struct EmfRecord {
    quint32 type = 0;
    QByteArrayView bytes;

    // The part of the record at [offset, offset + size); empty when it is not all inside.
    QByteArrayView part(quint32 offset, quint32 size) const;
    // The fields after type and size.
    QByteArrayView params() const { return bytes.sliced(8); }
};

// Steps through the records that follow the header, so that loading and every later drawing
// agree on where the records are and where the file stops making sense.
class EmfRecordWalker {
public:
    explicit EmfRecordWalker(QByteArrayView file, qsizetype firstRecord)
        : m_file(file), m_offset(firstRecord) {}

    // The next record; none at the end-of-file record, where the bytes run out, or at a record
    // whose size cannot be right (then broken() tells).
    std::optional<EmfRecord> next();
    bool broken() const { return m_broken; }

private:
    QByteArrayView m_file;
    qsizetype m_offset;
    bool m_broken = false;
};

} // namespace picture::emf

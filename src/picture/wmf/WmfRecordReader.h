// SPDX-License-Identifier: GPL-3.0-or-later
// Reads the little-endian parameters of one metafile record without ever leaving the record:
// a read past its end yields zero and marks the reader as failed, so a handler can check once.
#pragma once

#include <QByteArrayView>
#include <QtGlobal>
#include <optional>

namespace picture::wmf {

class WmfRecordReader {
public:
    explicit WmfRecordReader(QByteArrayView params) : m_params(params) {}

    qint16 readInt16();
    quint16 readUInt16();
    quint32 readUInt32();
    quint8 readUInt8();
    QByteArrayView readBytes(qsizetype count);
    void skip(qsizetype count);

    qsizetype position() const { return m_pos; }
    qsizetype remaining() const { return m_params.size() - m_pos; }
    QByteArrayView rest() const { return m_params.sliced(m_pos); }
    bool ok() const { return !m_failed; }

private:
    bool take(qsizetype count);

    QByteArrayView m_params;
    qsizetype m_pos = 0;
    bool m_failed = false;
};

// One record of a metafile: its function, its whole size in 16-bit words and its parameters.
struct WmfRecord {
    quint16 function = 0;
    quint32 words = 0;
    QByteArrayView params;
};

// Steps through the records that follow a metafile's header, so that sizing the picture and
// playing it agree on where records begin and where the file stops making sense.
class WmfRecordWalker {
public:
    explicit WmfRecordWalker(QByteArrayView records) : m_records(records) {}

    // The next record; none at the end record, where the bytes run out, or at a record whose
    // size cannot be right (then broken() tells).
    std::optional<WmfRecord> next();
    bool broken() const { return m_broken; }

private:
    QByteArrayView m_records;
    qsizetype m_offset = 0;
    bool m_broken = false;
};

} // namespace picture::wmf

// SPDX-License-Identifier: GPL-3.0-or-later
// Reads the little-endian fields of one enhanced metafile record without ever leaving it: a
// read past its end yields zero and marks the reader as failed, so a handler checks once.
#pragma once

#include <QByteArrayView>
#include <QPoint>
#include <QtGlobal>
#include <optional>

namespace picture::emf {

// A rectangle as records store it: left, top, right, bottom, in the record's units.
struct EmfRectL {
    qint32 left = 0;
    qint32 top = 0;
    qint32 right = 0;
    qint32 bottom = 0;
};

class EmfReader {
public:
    explicit EmfReader(QByteArrayView bytes) : m_bytes(bytes) {}

    quint8 readUInt8();
    quint16 readUInt16();
    qint16 readInt16();
    quint32 readUInt32();
    qint32 readInt32();
    float readFloat();
    void skip(qsizetype count);

    // A point of two 32-bit or two 16-bit coordinates, and a rectangle of four 32-bit ones.
    QPoint readPointL();
    QPoint readPointS();
    EmfRectL readRectL();

    qsizetype position() const { return m_pos; }
    qsizetype remaining() const { return m_bytes.size() - m_pos; }
    bool ok() const { return !m_failed; }
    void fail() { m_failed = true; }

private:
    bool take(qsizetype count);

    QByteArrayView m_bytes;
    qsizetype m_pos = 0;
    bool m_failed = false;
};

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

// SPDX-License-Identifier: GPL-3.0-or-later
// Reads the little-endian fields of one metafile record without ever leaving it: a read past
// its end yields zero and marks the reader as failed, so a record's handler checks once.
#pragma once

#include <QByteArrayView>
#include <QPoint>
#include <QtGlobal>
#include <optional>
#include <vector>

namespace picture::metafile {

// A rectangle as records store it: left, top, right, bottom, in the record's units.
struct RectL {
    qint32 left = 0;
    qint32 top = 0;
    qint32 right = 0;
    qint32 bottom = 0;
};

class Reader {
public:
    explicit Reader(QByteArrayView bytes) : m_bytes(bytes) {}

    quint8 readUInt8();
    quint16 readUInt16();
    qint16 readInt16();
    quint32 readUInt32();
    qint32 readInt32();
    float readFloat();
    // The next count bytes; empty, and the reader failed, when fewer are left.
    QByteArrayView readBytes(qsizetype count);
    void skip(qsizetype count);

    // A point of two 32-bit or two 16-bit coordinates, and a rectangle of four 32-bit or four
    // 16-bit ones (left, top, right, bottom).
    QPoint readPointL();
    QPoint readPointS();
    RectL readRectL();
    RectL readRectS();
    // `count` point counts of `bytesEach` (2 or 4) bytes each, as poly-polygon records give
    // their polygons' sizes; none when fewer are left.
    std::optional<std::vector<quint32>> readCounts(quint32 count, int bytesEach);

    qsizetype position() const { return m_pos; }
    qsizetype remaining() const { return m_bytes.size() - m_pos; }
    QByteArrayView rest() const { return m_bytes.sliced(m_pos); }
    bool ok() const { return !m_failed; }
    void fail() { m_failed = true; }

private:
    bool take(qsizetype count);

    QByteArrayView m_bytes;
    qsizetype m_pos = 0;
    bool m_failed = false;
};

} // namespace picture::metafile

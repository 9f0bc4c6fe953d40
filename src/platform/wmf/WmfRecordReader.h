// Reads the little-endian parameters of one metafile record without ever leaving the record:
// a read past its end yields zero and marks the reader as failed, so a handler can check once.
#pragma once

#include <QByteArrayView>
#include <QtGlobal>

namespace platform::wmf {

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

} // namespace platform::wmf

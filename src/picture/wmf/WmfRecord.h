// SPDX-License-Identifier: GPL-3.0-or-later
// One record of a Windows metafile and the walk through the records after the header.
#pragma once

#include <QByteArrayView>
#include <QtGlobal>
#include <optional>

namespace picture::wmf {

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

// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/BmpCheck.h"

#include <QIODevice>
#include <algorithm>
#include <limits>

namespace picture {

namespace {

constexpr quint32 kBiRgb = 0;
constexpr quint32 kBiRle8 = 1;
constexpr quint32 kBiRle4 = 2;
constexpr quint32 kBiBitfields = 3;

struct BmpHeader {
    QSize size;
    qint64 bitsOffset = 0;
    qint64 bitCount = 0;
    quint32 compression = kBiRgb;
};

std::optional<BmpHeader> readHeader(QByteArrayView head) {
    if (!looksLikeBmp(head) || head.size() < 26) {
        return std::nullopt;
    }
    BmpHeader header;
    header.bitsOffset = readLe32(head, 10);
    const quint32 infoSize = readLe32(head, 14);
    qint64 width = 0;
    qint64 height = 0;
    if (infoSize == 12) {
        width = readLe16(head, 18);
        height = readLe16(head, 20);
        header.bitCount = readLe16(head, 24);
    } else if (infoSize >= 40 && head.size() >= 34) {
        width = qint32(readLe32(head, 18));
        height = qint32(readLe32(head, 22));
        header.bitCount = readLe16(head, 28);
        header.compression = readLe32(head, 30);
    } else {
        return std::nullopt;
    }
    if (width <= 0 || height == 0 || height == std::numeric_limits<qint32>::min() ||
        header.bitCount == 0 || header.bitCount > 32) {
        return std::nullopt;
    }
    header.size = QSize(int(width), int(qAbs(height)));
    return header;
}

// Reads a device forward in blocks, so a long stream is walked without holding it.
class ForwardReader {
public:
    ForwardReader(QIODevice &device, qint64 maxBytes) : m_device(device), m_left(maxBytes) {}
    int next() {
        if (m_at == m_block.size()) {
            if (m_left <= 0) {
                return -1;
            }
            m_block = m_device.read(std::min<qint64>(m_left, 64 * 1024));
            m_left -= m_block.size();
            m_at = 0;
            if (m_block.isEmpty()) {
                m_left = 0;
                return -1;
            }
        }
        return quint8(m_block[m_at++]);
    }
    bool skip(qint64 count) {
        for (; count > 0; --count) {
            if (next() < 0) {
                return false;
            }
        }
        return true;
    }

private:
    QIODevice &m_device;
    qint64 m_left;
    QByteArray m_block;
    qsizetype m_at = 0;
};

// Walks run-length codes to the end-of-bitmap escape; a stream that stops before it is cut.
bool rleReachesEnd(ForwardReader &reader, bool fourBit) {
    while (true) {
        const int count = reader.next();
        const int code = reader.next();
        if (count < 0 || code < 0) {
            return false;
        }
        if (count > 0 || code == 0) {
            continue; // a run, or the end of a line
        }
        if (code == 1) {
            return true;
        }
        if (code == 2) {
            if (!reader.skip(2)) {
                return false;
            }
            continue;
        }
        const qint64 bytes = fourBit ? (code + 1) / 2 : code;
        if (!reader.skip(bytes + (bytes & 1))) {
            return false;
        }
    }
}

// Whether the device holds the byte at `offset`: the size it reports must say so, and the byte
// must be read there (a file in /proc reports less than it holds, a file cut meanwhile more).
bool holdsByteAt(QIODevice &device, qint64 offset) {
    char byte = 0;
    return offset < device.size() && device.seek(offset) && device.read(&byte, 1) == 1;
}

} // namespace

bool looksLikeBmp(QByteArrayView head) {
    return head.startsWith("BM");
}

std::optional<RasterFacts> readBmpFacts(QIODevice &device, qint64 maxBytes) {
    if (!device.seek(0)) {
        return std::nullopt;
    }
    const std::optional<BmpHeader> header = readHeader(device.read(kBmpHeaderBytes));
    if (!header) {
        return std::nullopt;
    }
    RasterFacts facts;
    facts.size = header->size;
    facts.decodedBytesPerPixel = header->bitCount <= 8 ? 1 : 4; // a palette picture
    const qint64 width = header->size.width();
    const qint64 height = header->size.height();
    switch (header->compression) {
    case kBiRgb:
    case kBiBitfields: {
        const qint64 stride = ((width * header->bitCount + 31) / 32) * 4;
        // Compared by division: the product of a hostile header's sizes may pass any limit.
        facts.complete = stride <= (maxBytes - header->bitsOffset) / height &&
                         holdsByteAt(device, header->bitsOffset + stride * height - 1);
        break;
    }
    case kBiRle8:
    case kBiRle4: {
        if (header->bitCount != (header->compression == kBiRle8 ? 8 : 4) ||
            header->bitsOffset >= device.size() || !device.seek(header->bitsOffset)) {
            return std::nullopt;
        }
        ForwardReader reader(device, maxBytes);
        facts.complete = rleReachesEnd(reader, header->compression == kBiRle4);
        break;
    }
    default:
        return std::nullopt; // JPEG or PNG inside a BMP: Qt reads neither
    }
    return facts;
}

} // namespace picture

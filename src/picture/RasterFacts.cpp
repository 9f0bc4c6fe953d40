// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/RasterFacts.h"

#include <limits>

namespace picture {

// Estimates the peak memory of a decode, and provides the bounds-checked big and little endian
// reads for parsing picture headers. Reads past the end give 0, which looks like a stored 0, so
// callers that must tell them apart ask holds first.
qint64 RasterFacts::peakBytes() const {
    if (size.width() <= 0 || size.height() <= 0 || workingBytes < 0) {
        return -1;
    }
    // Widths and heights are ints, so the pixel count fits; the products are bounded by 24.
    const qint64 pixels = qint64(size.width()) * size.height();
    // Other layouts add 4 bytes for a 32-bit copy beside the decoded pixels: 1 byte becomes 5, 8
    // become 12.
    const qint64 perPixel = decodedBytesPerPixel + (decodedBytesPerPixel == 4 ? 0 : 4);
    // Dividing the limit avoids overflowing in the very product being checked.
    if (pixels > (std::numeric_limits<qint64>::max() / 2 - workingBytes) / perPixel) {
        return -1;
    }
    return pixels * perPixel + workingBytes;
}

bool holds(QByteArrayView bytes, qint64 at, qint64 length) {
    // Subtracting from the size, where at + length could overflow.
    return at >= 0 && length >= 0 && at <= bytes.size() && length <= bytes.size() - at;
}

quint32 readBe16(QByteArrayView bytes, qsizetype at) {
    if (!holds(bytes, at, 2)) {
        return 0;
    }
    return (quint32(quint8(bytes[at])) << 8) | quint8(bytes[at + 1]);
}

quint32 readBe32(QByteArrayView bytes, qsizetype at) {
    if (!holds(bytes, at, 4)) {
        return 0;
    }
    return (readBe16(bytes, at) << 16) | readBe16(bytes, at + 2);
}

quint32 readLe16(QByteArrayView bytes, qsizetype at) {
    if (!holds(bytes, at, 2)) {
        return 0;
    }
    return quint8(bytes[at]) | (quint32(quint8(bytes[at + 1])) << 8);
}

quint32 readLe32(QByteArrayView bytes, qsizetype at) {
    if (!holds(bytes, at, 4)) {
        return 0;
    }
    return readLe16(bytes, at) | (readLe16(bytes, at + 2) << 16);
}

} // namespace picture

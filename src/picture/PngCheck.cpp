// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/PngCheck.h"

namespace picture {

namespace {

// Reads a PNG's size and decoded pixel width from its header chunk, and walks the later chunks to
// see whether the stream reaches its end. Nothing is decompressed. readPngFacts joins the two
// steps, and walks only once the header has been accepted.
constexpr QByteArrayView kSignature("\x89PNG\r\n\x1a\n", 8);

} // namespace

bool looksLikePng(QByteArrayView bytes) {
    return bytes.startsWith(kSignature);
}

std::optional<RasterFacts> readPngHeaderFacts(QByteArrayView bytes) {
    // After the signature come the length at 8, the type at 12 and the 13 data bytes from 16, so
    // this check covers the fixed offsets read below.
    if (!looksLikePng(bytes) || !holds(bytes, 8, 8 + 13) || readBe32(bytes, 8) != 13 ||
        bytes.sliced(12, 4) != QByteArrayView("IHDR")) {
        return std::nullopt;
    }
    const quint32 width = readBe32(bytes, 16);
    const quint32 height = readBe32(bytes, 20);
    const int bitDepth = quint8(bytes[24]);
    const int colourType = quint8(bytes[25]);
    // Larger values would not fit the int sides of QSize.
    if (width == 0 || height == 0 || width > 0x7FFFFFFF || height > 0x7FFFFFFF) {
        return std::nullopt;
    }
    RasterFacts facts;
    facts.size = QSize(int(width), int(height));
    // Qt keeps 16-bit channels, and grey or palette pictures in one byte a pixel.
    const bool onePlane = colourType == 0 || colourType == 3;
    facts.decodedBytesPerPixel = bitDepth == 16 ? 8 : onePlane ? 1 : 4;
    return facts;
}

bool isPngComplete(QByteArrayView bytes) {
    qint64 at = 8;
    while (holds(bytes, at, 8)) {
        const qint64 length = readBe32(bytes, at);
        const QByteArrayView type = bytes.sliced(at + 4, 4);
        // The extra 4 bytes are the chunk's checksum, which must be present but is not compared.
        if (length > 0x7FFFFFFF || !holds(bytes, at + 8, length + 4)) {
            return false;
        }
        if (type == QByteArrayView("IEND")) {
            return true;
        }
        // A 13-byte header chunk at 8 puts the next one at 8 + 8 + 13 + 4 = 33.
        at += 8 + length + 4;
    }
    return false;
}

std::optional<RasterFacts> readPngFacts(QByteArrayView bytes) {
    std::optional<RasterFacts> facts = readPngHeaderFacts(bytes);
    if (facts) {
        facts->complete = isPngComplete(bytes);
    }
    return facts;
}

} // namespace picture

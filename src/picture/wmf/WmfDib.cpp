// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/wmf/WmfDib.h"

#include "picture/wmf/WmfConstants.h"
#include "picture/wmf/WmfRecordReader.h"

#include <QBuffer>
#include <QImageReader>
#include <limits>

namespace picture::wmf {

namespace {

// Turns the bitmaps embedded in metafile records into QImages, by a different route for each of
// two layouts. decodeWmfDib only checks the header and the sizes it implies, then puts a BMP file
// header in front and leaves the pixels to Qt; decodeWmfBitmap16 unpacks the pixels itself. Both
// read the header first and test the reader's ok() afterwards, before any field is relied on.
// Input that is refused gives a null image.
constexpr quint32 kBiRgb = 0;
constexpr quint32 kBiRle8 = 1;
constexpr quint32 kBiRle4 = 2;
constexpr quint32 kBiBitfields = 3;
constexpr quint16 kDibPalColors = 1;
// A run-length coded bitmap may not claim more pixels than this many per byte it holds, so a
// few bytes cannot make us allocate a huge image.
constexpr qint64 kMaxRlePixelsPerByte = 256;

void appendUInt16(QByteArray &out, quint16 value) {
    out.append(char(value & 0xFF));
    out.append(char(value >> 8));
}

void appendUInt32(QByteArray &out, quint32 value) {
    appendUInt16(out, quint16(value & 0xFFFF));
    appendUInt16(out, quint16(value >> 16));
}

} // namespace

QImage decodeWmfDib(QByteArrayView dib, quint16 colorUsage) {
    if (colorUsage == kDibPalColors) {
        return {};
    }
    WmfRecordReader reader(dib);
    const quint32 headerSize = reader.readUInt32();
    qint64 width = 0;
    qint64 height = 0;
    quint16 bitCount = 0;
    quint32 compression = kBiRgb;
    quint32 colorsUsed = 0;
    qint64 paletteEntrySize = 4;
    if (headerSize == 12) {
        width = reader.readUInt16();
        height = reader.readUInt16();
        reader.readUInt16(); // planes
        bitCount = reader.readUInt16();
        paletteEntrySize = 3;
    } else if (headerSize >= 40 && headerSize <= 124) {
        // Both sides are signed here: a negative height marks rows stored from the top down. The
        // sign stays in the bytes handed to Qt, and only the size checks below use the absolute
        // value.
        width = qint32(reader.readUInt32());
        height = qint32(reader.readUInt32());
        reader.readUInt16(); // planes
        bitCount = reader.readUInt16();
        compression = reader.readUInt32();
        reader.skip(12); // image size, resolution
        colorsUsed = reader.readUInt32();
    } else {
        return {};
    }
    if (!reader.ok() || width <= 0 || height == 0 || height == std::numeric_limits<qint32>::min()) {
        return {};
    }
    const qint64 rows = qAbs(height);
    // The sides are tested first, so the product is formed only for sides within the limit; two
    // sides near 2^31 would overflow 64 bits once multiplied by 4.
    if (width > kMaxWmfSide * 4 || rows > kMaxWmfSide * 4 ||
        width * rows * 4 > kMaxEmbeddedDibBytes) {
        return {};
    }
    switch (bitCount) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
        break;
    default:
        return {};
    }
    // A count of 0 stands for the full palette up to 8 bits per pixel, so 4 bits give 16 entries;
    // at greater depths it means that there is no palette.
    qint64 paletteEntries = colorsUsed;
    if (paletteEntries == 0 && bitCount <= 8) {
        paletteEntries = qint64(1) << bitCount;
    }
    if (paletteEntries > 256) {
        return {};
    }
    // After a 40-byte header the three 4-byte colour masks follow separately and push the palette
    // and pixels back; longer headers get no extra room.
    qint64 masksSize = 0;
    if (compression == kBiBitfields && headerSize == 40) {
        masksSize = 12;
    }
    // A 40-byte header with 8 bits per pixel and a colour count of 0 puts the pixels at 40 + 0 +
    // 256 * 4 = 1064.
    const qint64 bitsOffset = headerSize + masksSize + paletteEntries * paletteEntrySize;
    if (bitsOffset > dib.size()) {
        return {};
    }
    const qint64 bitsAvailable = dib.size() - bitsOffset;
    if (compression == kBiRgb || compression == kBiBitfields) {
        // Rows are padded to whole 32-bit units: 5 pixels of 24 bits are 120 bits, which take 16
        // bytes.
        const qint64 stride = ((width * bitCount + 31) / 32) * 4;
        if (stride * rows > bitsAvailable) {
            return {};
        }
    } else if (compression == kBiRle8 || compression == kBiRle4) {
        // The packed size does not follow from the sides, so only the ratio is bounded: 100 bytes
        // may stand for at most 256 * 101 = 25856 pixels.
        if (width * rows > kMaxRlePixelsPerByte * (bitsAvailable + 1)) {
            return {};
        }
    } else {
        return {};
    }

    // Qt's BMP reader does the pixel work; it needs the file header that a DIB lacks.
    QByteArray file;
    file.reserve(14 + dib.size());
    file.append("BM", 2);
    appendUInt32(file, quint32(14 + dib.size()));
    appendUInt32(file, 0);
    // The pixel offset counts from the start of the file, hence the 14 bytes of the new header:
    // 1064 in the bitmap becomes 1078.
    appendUInt32(file, quint32(14 + bitsOffset));
    file.append(dib.data(), dib.size());

    QBuffer buffer(&file);
    buffer.open(QIODevice::ReadOnly);
    QImageReader imageReader(&buffer, "bmp");
    // Qt takes this limit in megabytes, so the byte count is shifted by 20.
    imageReader.setAllocationLimit(int(kMaxEmbeddedDibBytes >> 20));
    return imageReader.read();
}

QImage decodeWmfBitmap16(QByteArrayView bitmap, const QColor &foreground,
                         const QColor &background) {
    WmfRecordReader reader(bitmap);
    reader.readInt16(); // type
    const qint64 width = reader.readInt16();
    const qint64 height = reader.readInt16();
    const qint64 widthBytes = reader.readInt16();
    const quint8 planes = reader.readUInt8();
    const quint8 bitsPixel = reader.readUInt8();
    if (!reader.ok() || width <= 0 || height <= 0 || planes != 1 ||
        width * height * 4 > kMaxEmbeddedDibBytes) {
        return {};
    }
    if (bitsPixel != 1 && bitsPixel != 24 && bitsPixel != 32) {
        return {};
    }
    // The row length comes from the bitmap and must hold all its pixels: 10 pixels of 1 bit need 2
    // bytes. As this also rules out a negative length, the second test bounds every row read
    // below.
    if (widthBytes < (width * bitsPixel + 7) / 8 || widthBytes * height > reader.remaining()) {
        return {};
    }
    const QByteArrayView bits = reader.rest();
    QImage image(int(width), int(height), QImage::Format_RGB32);
    if (image.isNull()) {
        return {};
    }
    const QRgb zero = foreground.rgb();
    const QRgb one = background.rgb();
    for (int y = 0; y < height; ++y) {
        const auto *row = reinterpret_cast<const uchar *>(bits.data()) + y * widthBytes;
        auto *out = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            if (bitsPixel == 1) {
                // The leftmost pixel is the highest bit: x = 10 reads bit 5 of byte 1.
                out[x] = (row[x / 8] >> (7 - x % 8)) & 1 ? one : zero;
            } else {
                const uchar *pixel = row + x * (bitsPixel / 8);
                // The bytes are stored blue, green, red; the fourth byte of a 32-bit pixel is
                // ignored.
                out[x] = qRgb(pixel[2], pixel[1], pixel[0]);
            }
        }
    }
    return image;
}

} // namespace picture::wmf

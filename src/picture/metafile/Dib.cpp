// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/metafile/Dib.h"

#include "picture/PictureLimits.h"
#include "picture/metafile/Reader.h"

#include <QVector>
#include <algorithm>
#include <limits>
#include <optional>

namespace picture::metafile {

namespace {

// Turns the bitmaps held in metafile records into QImages. readHeader() goes first, and the pixel
// decoders rely on what it has settled: positive, bounded sizes, a supported pairing of depth and
// compression, and a full palette for depths up to 8 bits. decodeDib() then creates the image and
// picks the run-length or the plain decoder, while decodePackedDib() only finds where the pixels
// start and passes both halves on to it. decodeBitmap16() stands apart, with a header layout and
// checks of its own. A bitmap that is refused comes back as a null image.
constexpr quint32 kBiRgb = 0;
constexpr quint32 kBiRle8 = 1;
constexpr quint32 kBiRle4 = 2;
constexpr quint32 kBiBitfields = 3;
constexpr quint32 kDibPalColors = 1;

// The header in one form, whichever layout it came from. The masks are filled only for
// kBiBitfields, and the palette only for depths up to 8 bits, where it holds at least 2^bitCount
// entries.
struct DibHeader {
    qint64 width = 0;
    qint64 height = 0; // rows; the sign says the order
    bool topDown = false;
    quint16 bitCount = 0;
    quint32 compression = kBiRgb;
    quint32 masks[3] = {0, 0, 0};
    QVector<QRgb> palette;
};

// Reads either the 12-byte core header, with unsigned 16-bit sizes and 3-byte colours, or the 40
// to 124-byte family, with signed 32-bit sizes and 4-byte colours. None is returned for a layout,
// size or pairing of depth and compression that the decoders do not handle.
std::optional<DibHeader> readHeader(QByteArrayView info) {
    Reader r(info);
    const quint32 headerSize = r.readUInt32();
    DibHeader header;
    quint32 colorsUsed = 0;
    int entrySize = 4;
    if (headerSize == 12) {
        header.width = r.readUInt16();
        header.height = r.readUInt16();
        r.readUInt16(); // planes
        header.bitCount = r.readUInt16();
        entrySize = 3;
    } else if (headerSize >= 40 && headerSize <= 124) {
        header.width = r.readInt32();
        const qint32 height = r.readInt32();
        if (height == std::numeric_limits<qint32>::min()) {
            return std::nullopt;
        }
        // A negative height means the rows are stored top first: -20 gives topDown and 20 rows.
        // Widening to 64 bits comes before taking the absolute value.
        header.topDown = height < 0;
        header.height = qAbs(qint64(height));
        r.readUInt16(); // planes
        header.bitCount = r.readUInt16();
        header.compression = r.readUInt32();
        r.skip(12); // image size, resolution
        colorsUsed = r.readUInt32();
        r.readUInt32(); // important colours
        if (header.compression == kBiBitfields) {
            // Version 4 and 5 headers hold the masks; the plain header is followed by them.
            if (headerSize == 40 || headerSize >= 52) {
                for (quint32 &mask : header.masks) {
                    mask = r.readUInt32();
                }
            }
            if (headerSize > 40) {
                r = Reader(info);
                r.skip(headerSize);
            }
        }
    } else {
        return std::nullopt;
    }
    if (!r.ok() || header.width <= 0 || header.height <= 0) {
        return std::nullopt;
    }
    // Each side is limited before the two are multiplied, which keeps the product small. The
    // factor of 4 is the size of a decoded QRgb pixel, so the limit applies to the output image
    // and not to the possibly much smaller input.
    if (header.width > kMaxPictureSide * 4 || header.height > kMaxPictureSide * 4 ||
        header.width * header.height * 4 > kMaxMetafileDibBytes) {
        return std::nullopt;
    }
    switch (header.bitCount) {
    case 1:
    case 4:
    case 8:
        // Each run-length scheme is tied to its own depth. The run decoder tells the two apart by
        // compression alone and indexes the palette without a check, so a mismatch must not get
        // through here.
        if (header.compression != kBiRgb &&
            !(header.compression == kBiRle8 && header.bitCount == 8) &&
            !(header.compression == kBiRle4 && header.bitCount == 4)) {
            return std::nullopt;
        }
        break;
    case 16:
    case 32:
        if (header.compression != kBiRgb && header.compression != kBiBitfields) {
            return std::nullopt;
        }
        break;
    case 24:
        if (header.compression != kBiRgb) {
            return std::nullopt;
        }
        break;
    default:
        return std::nullopt;
    }
    qint64 entries = colorsUsed;
    if (header.bitCount <= 8) {
        const qint64 full = qint64(1) << header.bitCount;
        // Zero stands for a full table, and a larger count is cut to what the pixel bits can
        // address: at 4 bits, both 0 and 200 become 16.
        if (entries == 0 || entries > full) {
            entries = full;
        }
        // A colour table cut short still colours what it covers; some programs stop it early.
        for (qint64 i = 0; i < entries && r.remaining() >= entrySize; ++i) {
            const quint8 blue = r.readUInt8();
            const quint8 green = r.readUInt8();
            const quint8 red = r.readUInt8();
            if (entrySize == 4) {
                r.readUInt8();
            }
            header.palette.append(qRgb(red, green, blue));
        }
        // Pads the table to its full size, since the decoders look up pixel values without a range
        // check. With no entries at all the first becomes black and the others white, so a 1-bit
        // image without colours still shows both values.
        while (header.palette.size() < full) {
            header.palette.append(header.palette.isEmpty() ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
        }
    }
    return header;
}

// The shift and width of a colour mask, so a field scales to 8 bits.
struct MaskField {
    int shift = 0;
    int bits = 0;
};

// Strips the trailing zeros for the shift, then counts the ones for the width: 0xF800 gives shift
// 11 and 5 bits. The early return for zero is needed because the first loop would otherwise never
// find a set bit. Only the lowest unbroken run of ones counts.
MaskField fieldOf(quint32 mask) {
    MaskField field;
    if (mask == 0) {
        return field;
    }
    while (!(mask & 1)) {
        mask >>= 1;
        ++field.shift;
    }
    while (mask & 1) {
        mask >>= 1;
        ++field.bits;
    }
    return field;
}

// Scales a field to 0..255, rounding to the nearest by adding half the maximum: a 5-bit 16 gives
// (4080 + 15) / 31 = 132, and 31 gives 255. A field without bits yields 0, which also avoids
// dividing by zero.
int scaleField(quint32 pixel, const MaskField &field) {
    if (field.bits == 0) {
        return 0;
    }
    // The shift is done in 64 bits because a field may be 32 bits wide, and shifting a 32-bit one
    // that far is undefined.
    const quint32 value = (pixel >> field.shift) & ((quint64(1) << field.bits) - 1);
    const quint32 maximum = quint32((quint64(1) << field.bits) - 1);
    return int((value * 255 + maximum / 2) / maximum);
}

bool decodeUncompressed(const DibHeader &h, QByteArrayView bits, bool withAlpha, QImage &image) {
    // Rows are padded to 4 bytes: 5 pixels of 24 bits are 120 bits, and (120 + 31) / 32 * 4 gives
    // 16 bytes. The check below needs every row in full, so the loops can index the input freely.
    const qint64 stride = ((h.width * h.bitCount + 31) / 32) * 4;
    if (stride * h.height > bits.size()) {
        return false;
    }
    quint32 masks[3] = {h.masks[0], h.masks[1], h.masks[2]};
    // Without bit fields the layout is fixed: 5 bits per colour at 16 bits, and one byte per
    // colour at 32, with the top byte left out.
    if (h.compression == kBiRgb && h.bitCount == 16) {
        masks[0] = 0x7C00;
        masks[1] = 0x03E0;
        masks[2] = 0x001F;
    } else if (h.compression == kBiRgb && h.bitCount == 32) {
        masks[0] = 0xFF0000;
        masks[1] = 0x00FF00;
        masks[2] = 0x0000FF;
    }
    const MaskField red = fieldOf(masks[0]);
    const MaskField green = fieldOf(masks[1]);
    const MaskField blue = fieldOf(masks[2]);
    const auto *data = reinterpret_cast<const uchar *>(bits.data());
    for (qint64 row = 0; row < h.height; ++row) {
        const uchar *in = data + row * stride;
        // Stored row 0 is the bottom line unless the bitmap is top-down: with 10 rows it goes to y
        // = 9.
        const int y = int(h.topDown ? row : h.height - 1 - row);
        auto *out = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (qint64 x = 0; x < h.width; ++x) {
            switch (h.bitCount) {
            case 1:
                // The leftmost pixel sits in the highest bit: x = 0 shifts by 7 and x = 7 by 0.
                // The 4-bit case likewise takes the high nibble first.
                out[x] = h.palette[(in[x / 8] >> (7 - x % 8)) & 1];
                break;
            case 4:
                out[x] = h.palette[(in[x / 2] >> (x % 2 == 0 ? 4 : 0)) & 0x0F];
                break;
            case 8:
                out[x] = h.palette[in[x]];
                break;
            case 24: {
                const uchar *p = in + x * 3;
                out[x] = qRgb(p[2], p[1], p[0]);
                break;
            }
            case 16:
            case 32: {
                quint32 pixel = 0;
                if (h.bitCount == 16) {
                    pixel = quint32(in[x * 2]) | (quint32(in[x * 2 + 1]) << 8);
                } else {
                    const uchar *p = in + x * 4;
                    pixel = quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) |
                            (quint32(p[3]) << 24);
                }
                if (withAlpha && h.bitCount == 32) {
                    // Alpha-blended bitmaps hold premultiplied BGRA.
                    const int a = int(pixel >> 24);
                    // In a premultiplied pixel no colour may exceed its alpha, so larger values
                    // are cut to it: red 200 with alpha 128 becomes 128. The masks play no part
                    // here.
                    out[x] = qRgba(std::min(int(pixel >> 16) & 0xFF, a),
                                   std::min(int(pixel >> 8) & 0xFF, a),
                                   std::min(int(pixel) & 0xFF, a), a);
                } else {
                    out[x] = qRgb(scaleField(pixel, red), scaleField(pixel, green),
                                  scaleField(pixel, blue));
                }
                break;
            }
            default:
                return false;
            }
        }
    }
    return true;
}

// Run-length coded rows. Unset pixels take the first colour; a stream that ends before its
// end-of-bitmap code and before its last row is truncated.
bool decodeRunLength(const DibHeader &h, QByteArrayView bits, QImage &image) {
    const bool four = h.compression == kBiRle4;
    image.fill(h.palette[0]);
    const auto *data = reinterpret_cast<const uchar *>(bits.data());
    const qsizetype size = bits.size();
    qsizetype pos = 0;
    qint64 x = 0;
    qint64 row = 0;
    // Drops pixels beyond the right edge or the last row, as a delta code can move the position
    // outside the image. It reads the current row at each call but takes the column from its
    // caller.
    const auto put = [&](qint64 px, int index) {
        if (px < h.width && row < h.height) {
            const int y = int(h.topDown ? row : h.height - 1 - row);
            reinterpret_cast<QRgb *>(image.scanLine(y))[px] = h.palette[index & 0xFF];
        }
    };
    while (pos + 2 <= size) {
        const int count = data[pos];
        const int value = data[pos + 1];
        pos += 2;
        if (count > 0) {
            // A run is cut at the right edge and does not wrap. After a delta past the edge n is
            // negative; the loop then does nothing, and the max below keeps x from moving back.
            const qint64 n = std::min<qint64>(count, h.width - x);
            for (qint64 i = 0; i < n; ++i) {
                // A 4-bit run alternates the two nibbles of its value, high one first: count 5
                // with 0x12 gives 1, 2, 1, 2, 1.
                put(x + i, four ? (i % 2 == 0 ? value >> 4 : value & 0x0F) : value);
            }
            x += std::max<qint64>(n, 0);
            continue;
        }
        // A zero count makes the second byte a code: 0 ends the row, 1 ends the bitmap, 2 moves
        // the position by the next two bytes, and 3 or more announces that many literal pixels.
        if (value == 0) {
            x = 0;
            ++row;
        } else if (value == 1) {
            return true;
        } else if (value == 2) {
            if (pos + 2 > size) {
                return false;
            }
            x += data[pos];
            row += data[pos + 1];
            pos += 2;
        } else {
            const qsizetype bytes = four ? (value + 1) / 2 : value;
            // Literal pixels fill an even number of bytes: five 4-bit pixels take 3 bytes and are
            // stored in 4. The padded length is checked first and skipped in full even when the
            // run is cut at the edge, so that the next code is read from the right place.
            const qsizetype padded = bytes + (bytes % 2);
            if (pos + padded > size) {
                return false;
            }
            const qint64 n = std::min<qint64>(value, h.width - x);
            for (qint64 i = 0; i < n; ++i) {
                const int byte = data[pos + (four ? i / 2 : i)];
                put(x + i, four ? (i % 2 == 0 ? byte >> 4 : byte & 0x0F) : byte);
            }
            x += std::max<qint64>(n, 0);
            pos += padded;
        }
        if (row >= h.height) {
            return true;
        }
    }
    return row >= h.height;
}

} // namespace

// Lets a caller learn the pixel count from the header alone, before any image is allocated; -1
// means decodeDib() would refuse the header too.
qint64 dibPixels(QByteArrayView info) {
    const std::optional<DibHeader> header = readHeader(info);
    return header ? header->width * header->height : -1;
}

QImage decodeDib(QByteArrayView info, QByteArrayView bits, quint32 colorUsage, bool withAlpha) {
    // With this usage the colour table holds indices into a logical palette instead of colours,
    // and no such palette is passed in.
    if (colorUsage == kDibPalColors) {
        return {};
    }
    const std::optional<DibHeader> header = readHeader(info);
    if (!header) {
        return {};
    }
    // Alpha counts only at 32 bits. The image format and the decoder get the same flag, so the
    // pixels written match the format.
    const bool alpha = withAlpha && header->bitCount == 32;
    QImage image(int(header->width), int(header->height),
                 alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    if (image.isNull()) {
        return {};
    }
    const bool decoded = header->compression == kBiRle8 || header->compression == kBiRle4
                             ? decodeRunLength(*header, bits, image)
                             : decodeUncompressed(*header, bits, alpha, image);
    return decoded ? image : QImage();
}

QImage decodePackedDib(QByteArrayView dib, quint32 colorUsage) {
    // Where the bits begin: after the header, the masks a plain header with BI_BITFIELDS is
    // followed by, and the colour table.
    Reader reader(dib);
    const quint32 headerSize = reader.readUInt32();
    qint64 bitsOffset = headerSize;
    if (headerSize == 12) {
        // Skips width, height and planes, 2 bytes each. An 8-bit core bitmap has 256 entries of 3
        // bytes, so its pixels start at 12 + 768 = 780.
        reader.skip(6);
        const quint16 bitCount = reader.readUInt16();
        bitsOffset += bitCount <= 8 ? (qint64(1) << bitCount) * 3 : 0;
    } else if (headerSize >= 40 && headerSize <= 124) {
        reader.skip(10);
        const quint16 bitCount = reader.readUInt16();
        const quint32 compression = reader.readUInt32();
        reader.skip(12); // image size, resolution
        qint64 colorsUsed = reader.readUInt32();
        if (colorsUsed == 0 && bitCount <= 8) {
            colorsUsed = qint64(1) << bitCount;
        }
        // Colours are counted for depths above 8 bits as well, since a table stored there still
        // lies before the pixels. An 8-bit bitmap with a count of 0 and a 40-byte header starts
        // its pixels at 40 + 256 * 4 = 1064.
        if (colorsUsed > 256) {
            return {};
        }
        bitsOffset += (compression == kBiBitfields && headerSize == 40 ? 12 : 0) + colorsUsed * 4;
    } else {
        return {};
    }
    // The offset must lie inside the data before it is split there; first() and sliced() require a
    // position within the view.
    if (!reader.ok() || bitsOffset > dib.size()) {
        return {};
    }
    return decodeDib(dib.first(bitsOffset), dib.sliced(bitsOffset), colorUsage);
}

// Decodes a bitmap whose 16-bit header gives its own row length, with rows stored top first and no
// colour table. One-bit pixels take the two colours passed in: a 0 becomes the foreground and a 1
// the background.
QImage decodeBitmap16(QByteArrayView bitmap, const QColor &foreground, const QColor &background) {
    Reader reader(bitmap);
    reader.readInt16(); // type
    const qint64 width = reader.readInt16();
    const qint64 height = reader.readInt16();
    const qint64 widthBytes = reader.readInt16();
    const quint8 planes = reader.readUInt8();
    const quint8 bitsPixel = reader.readUInt8();
    if (!reader.ok() || width <= 0 || height <= 0 || planes != 1 ||
        width * height * 4 > kMaxMetafileDibBytes) {
        return {};
    }
    if (bitsPixel != 1 && bitsPixel != 24 && bitsPixel != 32) {
        return {};
    }
    // The stored row length may include padding but must hold a whole row: 10 one-bit pixels need
    // (10 + 7) / 8 = 2 bytes. Together with the total size check this keeps the loops below inside
    // the data.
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
                out[x] = (row[x / 8] >> (7 - x % 8)) & 1 ? one : zero;
            } else {
                const uchar *pixel = row + x * (bitsPixel / 8);
                out[x] = qRgb(pixel[2], pixel[1], pixel[0]);
            }
        }
    }
    return image;
}

} // namespace picture::metafile

// SPDX-License-Identifier: GPL-3.0-or-later
// Generators of hostile picture bytes too large to keep as fixtures: a JPEG of many empty scans,
// an icon whose many directory entries share one PNG of many chunks, and a PNG claiming a large
// picture in a few bytes.
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <QtEndian>

namespace testing {

inline void appendBe16(QByteArray &bytes, quint16 value) {
    bytes.append(char(value >> 8)).append(char(value & 0xFF));
}

inline void appendBe32(QByteArray &bytes, quint32 value) {
    appendBe16(bytes, quint16(value >> 16));
    appendBe16(bytes, quint16(value & 0xFFFF));
}

inline void appendLe16To(QByteArray &bytes, quint16 value) {
    bytes.append(char(value & 0xFF)).append(char(value >> 8));
}

inline void appendLe32To(QByteArray &bytes, quint32 value) {
    appendLe16To(bytes, quint16(value & 0xFFFF));
    appendLe16To(bytes, quint16(value >> 16));
}

inline void appendJpegSegment(QByteArray &bytes, quint8 marker, const QByteArray &payload) {
    bytes.append(char(0xFF)).append(char(marker));
    appendBe16(bytes, quint16(payload.size() + 2));
    bytes.append(payload);
}

// A progressive grey JPEG of side x side pixels whose frame is followed by `scans` scans of one
// empty byte each: libjpeg works through every one of them, over the whole picture.
inline QByteArray jpegOfEmptyScans(int scans, quint16 side = 64) {
    QByteArray bytes("\xFF\xD8", 2);
    appendJpegSegment(bytes, 0xDB, QByteArray(1, '\0') + QByteArray(64, '\1'));
    QByteArray frame;
    frame.append(char(8));
    appendBe16(frame, side);
    appendBe16(frame, side);
    frame.append(char(1)).append(char(1)).append(char(0x11)).append(char(0));
    appendJpegSegment(bytes, 0xC2, frame);
    // One DC code, of category 0.
    appendJpegSegment(bytes, 0xC4,
                      QByteArray(1, '\0') + QByteArray(1, '\1') + QByteArray(15, '\0') +
                          QByteArray(1, '\0'));
    const QByteArray scan("\x01\x01\x00\x00\x00\x00", 6);
    for (int i = 0; i < scans; ++i) {
        appendJpegSegment(bytes, 0xDA, scan);
        bytes.append('\0');
    }
    return bytes.append("\xFF\xD9", 2);
}

inline quint32 crc32Of(const QByteArray &bytes) {
    quint32 crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        crc ^= quint8(c);
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

// picture as a PNG with `chunks` empty private ancillary chunks after its header chunk.
inline QByteArray pngWithManyChunks(const QImage &picture, int chunks) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "png").write(picture);
    const int afterHeader = 8 + 8 + 13 + 4;
    QByteArray chunk;
    appendBe32(chunk, 0);
    chunk.append("prVt");
    appendBe32(chunk, crc32Of(QByteArray("prVt")));
    QByteArray filler;
    filler.reserve(qsizetype(chunk.size()) * chunks);
    for (int i = 0; i < chunks; ++i) {
        filler.append(chunk);
    }
    return png.insert(afterHeader, filler);
}

inline void appendPngChunk(QByteArray &png, const char *type, const QByteArray &data) {
    appendBe32(png, quint32(data.size()));
    const QByteArray typed = QByteArray(type) + data;
    png.append(typed);
    appendBe32(png, crc32Of(typed));
}

// A PNG whose header says width x height pixels of 8-bit colour (colourType 2: RGB, 3: palette)
// and whose structure is whole, but whose data is a few rows of zeros followed by bytes that
// are no deflate data: every check passes, the decoder fails after it took the picture's
// memory. paddingBytes of a private chunk lie before the data, as a file larger than its
// pixels need.
inline QByteArray pngClaiming(int width, int height, int colourType = 2,
                              qsizetype paddingBytes = 0) {
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    QByteArray header;
    appendBe32(header, quint32(width));
    appendBe32(header, quint32(height));
    header.append(char(8)).append(char(colourType)).append(3, '\0');
    appendPngChunk(png, "IHDR", header);
    if (colourType == 3) {
        appendPngChunk(png, "PLTE", QByteArray(6, '\0'));
    }
    if (paddingBytes > 0) {
        appendPngChunk(png, "prVt", QByteArray(paddingBytes, '\0'));
    }
    // A stored deflate block of zero bytes, then one that claims a length its complement
    // contradicts.
    QByteArray data("\x78\x01\x00\x10\x00\xEF\xFF", 7);
    data.append(16, '\0');
    data.append("\x00\x10\x00\x10\x00", 5);
    appendPngChunk(png, "IDAT", data);
    appendPngChunk(png, "IEND", QByteArray());
    return png;
}

// An icon of `entries` directory entries, every one naming the same PNG.
inline QByteArray iconSharingOnePng(int entries, const QByteArray &png) {
    QByteArray bytes;
    appendLe16To(bytes, 0);
    appendLe16To(bytes, 1);
    appendLe16To(bytes, quint16(entries));
    const quint32 offset = quint32(6 + 16 * entries);
    for (int i = 0; i < entries; ++i) {
        bytes.append(char(0)).append(char(0)).append(char(0)).append(char(0));
        appendLe16To(bytes, 1);
        appendLe16To(bytes, 32);
        appendLe32To(bytes, quint32(png.size()));
        appendLe32To(bytes, offset);
    }
    return bytes.append(png);
}

} // namespace testing

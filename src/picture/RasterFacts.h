// SPDX-License-Identifier: GPL-3.0-or-later
// What a raster file's own structure says before any pixel is decoded: the picture's size, the
// memory its decoder needs, and whether the file holds all the data it announces.
#pragma once

#include <QByteArrayView>
#include <QSize>
#include <QtGlobal>

namespace picture {

struct RasterFacts {
    QSize size;
    // Bytes per pixel of the image the reader decodes into (1 for grey and palette pictures,
    // 8 for 16-bit channels); anything other than 4 costs a second, four-byte copy when it is
    // made cheap to paint.
    int decodedBytesPerPixel = 4;
    // Memory the decoder holds besides the decoded picture (a JPEG's coefficient buffers).
    qint64 workingBytes = 0;
    bool complete = false;

    // Everything the load holds at its peak, or -1 if the size is not a picture's.
    qint64 peakBytes() const;
};

// The file kinds' big-endian and little-endian fields, read only where the view holds them.
quint32 readBe16(QByteArrayView bytes, qsizetype at);
quint32 readBe32(QByteArrayView bytes, qsizetype at);
quint32 readLe16(QByteArrayView bytes, qsizetype at);
quint32 readLe32(QByteArrayView bytes, qsizetype at);
bool holds(QByteArrayView bytes, qint64 at, qint64 length);

} // namespace picture

// SPDX-License-Identifier: GPL-3.0-or-later
// Decodes a device-independent bitmap embedded in a metafile record, checking its header
// against the bytes that are really there before anything is allocated.
#pragma once

#include <QByteArrayView>
#include <QColor>
#include <QImage>

namespace picture::wmf {

// A null image when the bitmap is malformed, compressed in a way we do not read, uses palette
// indexes (DIB_PAL_COLORS) or would be too large.
QImage decodeWmfDib(QByteArrayView dib, quint16 colorUsage = 0);

// Decodes an old device-dependent bitmap (BITMAP16) of 1, 24 or 32 bits per pixel; a
// monochrome one takes the text colour for 0 bits and the background colour for 1 bits.
QImage decodeWmfBitmap16(QByteArrayView bitmap, const QColor &foreground, const QColor &background);

} // namespace picture::wmf

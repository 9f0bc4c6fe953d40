// SPDX-License-Identifier: GPL-3.0-or-later
// Decodes the bitmaps of metafile records (device-independent ones, and the old BITMAP16 of
// Windows metafiles), checking each header against the bytes that are really there before
// anything is allocated.
#pragma once

#include <QByteArrayView>
#include <QColor>
#include <QImage>

namespace picture::metafile {

// The bitmap of a BITMAPINFO (header and colour table) and its bits, as RGB32, or as ARGB32
// premultiplied when `withAlpha` and the bitmap has 32 bits a pixel. A null image when it is
// malformed, truncated (run-length data too: it must reach its end-of-bitmap or its last
// row), compressed as JPEG or PNG, uses palette indexes (DIB_PAL_COLORS), or would decode to
// more than kMaxMetafileDibBytes.
QImage decodeDib(QByteArrayView info, QByteArrayView bits, quint32 colorUsage,
                 bool withAlpha = false);

// Width times height of the bitmap a BITMAPINFO describes, or -1 when it cannot be read:
// what decoding would cost, known before decoding.
qint64 dibPixels(QByteArrayView info);

// The same for a packed bitmap, its BITMAPINFO followed by its bits, as records of Windows
// metafiles hold it.
QImage decodePackedDib(QByteArrayView dib, quint32 colorUsage);

// Decodes an old device-dependent bitmap (BITMAP16) of 1, 24 or 32 bits per pixel; a
// monochrome one takes the text colour for 0 bits and the background colour for 1 bits.
QImage decodeBitmap16(QByteArrayView bitmap, const QColor &foreground, const QColor &background);

} // namespace picture::metafile

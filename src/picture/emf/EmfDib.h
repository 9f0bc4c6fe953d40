// SPDX-License-Identifier: GPL-3.0-or-later
// Decodes the device-independent bitmaps of enhanced metafile records, checking each header
// against the bytes that are really there before anything is allocated.
#pragma once

#include <QByteArrayView>
#include <QImage>

namespace picture::emf {

// The bitmap of a BITMAPINFO (header and colour table) and its bits, as RGB32, or as ARGB32
// premultiplied when `withAlpha` and the bitmap has 32 bits a pixel. A null image when it is
// malformed, truncated (run-length data too: it must reach its end-of-bitmap or its last
// row), compressed as JPEG or PNG, uses palette indexes (DIB_PAL_COLORS), or would decode to
// more than kMaxDibBytes.
QImage decodeEmfDib(QByteArrayView info, QByteArrayView bits, quint32 colorUsage,
                    bool withAlpha = false);

// Width times height of the bitmap a BITMAPINFO describes, or -1 when it cannot be read:
// what decoding would cost, known before decoding.
qint64 emfDibPixels(QByteArrayView info);

} // namespace picture::emf

// SPDX-License-Identifier: GPL-3.0-or-later
// Reads a BMP's header from its first bytes and checks that its pixel data is all there,
// reading only the end of uncompressed rows or walking a run-length stream to its
// end-of-bitmap: Qt's reader shows a file cut short as a partly black picture.
#pragma once

#include "picture/RasterFacts.h"

#include <optional>

class QIODevice;

namespace picture {

// Enough of the start of a file for readBmpFacts.
constexpr qint64 kBmpHeaderBytes = 54;

bool looksLikeBmp(QByteArrayView head);

// The facts of the BMP on `device` (random access, at any position); reads its first bytes and
// at most `maxBytes` of its pixel data. Nothing when the header is not a BMP's Qt reads.
std::optional<RasterFacts> readBmpFacts(QIODevice &device, qint64 maxBytes);

} // namespace picture

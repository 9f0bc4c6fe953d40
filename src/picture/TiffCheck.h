// SPDX-License-Identifier: GPL-3.0-or-later
// Reads a TIFF's first image directory before decoding: its size, its sample depth, and whether
// every strip or tile it lists lies inside the file.
#pragma once

#include "picture/RasterFacts.h"

#include <optional>

namespace picture {

bool looksLikeTiff(QByteArrayView bytes);

// The facts of the first page of a classic (32-bit offset) TIFF, or nothing when its first
// directory is not one. A multi-page file decodes its first page only, so only that is read.
std::optional<RasterFacts> readTiffFacts(QByteArrayView bytes);

} // namespace picture

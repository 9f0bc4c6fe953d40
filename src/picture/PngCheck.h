// SPDX-License-Identifier: GPL-3.0-or-later
// Walks a PNG's chunks before decoding: its size from the header chunk, and whether every
// chunk is whole up to the end chunk (libpng shows a file cut in its data as partly empty).
#pragma once

#include "picture/RasterFacts.h"

#include <optional>

namespace picture {

bool looksLikePng(QByteArrayView bytes);

// The facts of a PNG stream, or nothing when it does not start with its header chunk.
std::optional<RasterFacts> readPngFacts(QByteArrayView bytes);

} // namespace picture

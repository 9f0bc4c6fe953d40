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
// The same facts from the header chunk alone, without walking the chunks (complete is false),
// for a caller that walks only the stream it chooses.
std::optional<RasterFacts> readPngHeaderFacts(QByteArrayView bytes);
// Whether every chunk is whole up to the end chunk.
bool isPngComplete(QByteArrayView bytes);

} // namespace picture

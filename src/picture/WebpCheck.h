// SPDX-License-Identifier: GPL-3.0-or-later
// Reads a WebP's RIFF chunks before decoding: the canvas size, and whether the file is as long
// as its RIFF header says and every chunk lies inside it.
#pragma once

#include "picture/RasterFacts.h"

#include <optional>

namespace picture {

bool looksLikeWebp(QByteArrayView bytes);

// The facts of a WebP file, or nothing when its first chunk gives no canvas size.
std::optional<RasterFacts> readWebpFacts(QByteArrayView bytes);

} // namespace picture

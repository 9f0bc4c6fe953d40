// SPDX-License-Identifier: GPL-3.0-or-later
// Reads a JPEG's frame and scan markers before decoding: its size, the working memory libjpeg
// will take for it, and whether its last scan reaches the end marker.
#pragma once

#include "picture/PictureLimits.h"
#include "picture/RasterFacts.h"

#include <optional>

namespace picture {

// The facts of a JPEG stream, or nothing when its markers are not a JPEG's (no frame before the
// first scan, a segment running past the end, more than kMaxJpegScans scans).
std::optional<RasterFacts> readJpegFacts(QByteArrayView bytes);

} // namespace picture

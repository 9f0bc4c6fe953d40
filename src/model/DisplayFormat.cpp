// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/DisplayFormat.h"

#include "model/NumberFormat.h"

#include <algorithm>
#include <cstdint>

namespace model {

QString formatPattern(const AxisFormat &format) {
    // The clamp must precede the narrowing to eight bits: 256 would otherwise wrap to 0, but here
    // becomes 255.
    const int decimals = std::clamp(format.decimals, 0, 255);
    return buildFormatPattern(format.exponent ? 1 : 0, static_cast<std::uint8_t>(decimals));
}

} // namespace model

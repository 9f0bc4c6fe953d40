// SPDX-License-Identifier: GPL-3.0-or-later
// Reads an icon file's directory and what each entry holds: a PNG or a device-independent
// bitmap, whose own header, not the directory's claim, gives its size.
#pragma once

#include "picture/RasterFacts.h"

#include <optional>

namespace picture {

struct IconChoice {
    int index = -1; // the entry to decode, in directory order
    RasterFacts facts;
};

// The largest entry by what it holds, or nothing when the directory or an entry's header is
// not an icon's.
std::optional<IconChoice> chooseIconEntry(QByteArrayView bytes);

} // namespace picture

// SPDX-License-Identifier: GPL-3.0-or-later
// The stock objects an enhanced metafile's records select by number, and the font a device
// context starts with.
#pragma once

#include "picture/emf/EmfConstants.h"
#include "picture/metafile/Objects.h"

#include <optional>

namespace picture::emf {

// The stock object a number with the stock flag names; none for numbers it does not name.
std::optional<metafile::Object> stockObject(quint32 index);

// The font of a fresh device context and of the stock fonts: the default character set.
metafile::Font defaultFont();

} // namespace picture::emf

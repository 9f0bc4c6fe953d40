// SPDX-License-Identifier: GPL-3.0-or-later
// Access to the program's compiled icons and help pages.
#pragma once

namespace resources {
// Registers the icons and help pages; safe to call more than once.
void initResources();
} // namespace resources

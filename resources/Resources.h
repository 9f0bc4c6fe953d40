// Access to the program's compiled icons.
#pragma once

namespace resources {
// Registers the icons; safe to call more than once.
void initResources();
} // namespace resources

// SPDX-License-Identifier: GPL-3.0-or-later
// Counts the program's heap allocations, so a benchmark can say how many one step makes. The
// count comes from replacing the global operator new; a benchmark that calls allocationCount()
// links the replacement in.
#pragma once

#include <cstdint>

namespace bench {

// Allocations made by operator new in every thread since the program started.
std::uint64_t allocationCount();

} // namespace bench

// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzzes WebP files through the render process, as the program loads them: answered or
// refused in time, and served again after an input ended the process.
#include "RenderProcessFuzzing.h"
#include "picture/WebpCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    return fuzzing::fuzzThroughRenderProcess(data, size, "fuzz_webp_process",
                                             picture::looksLikeWebp);
}

// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzzes WebP files in this process as the render process decodes them: the structure check,
// then Qt's reader. fuzz_webp_process sends them through the process itself.
#include "PictureFuzzing.h"
#include "picture/WebpCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    return fuzzing::fuzzRasterInProcess(data, size, "fuzz_webp", picture::looksLikeWebp);
}

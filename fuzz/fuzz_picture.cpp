// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzzes the whole picture entry: bytes of any kind to a document or a refusal.
#include "PictureFuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    return fuzzing::fuzzPictureKind(data, size, "fuzz_picture", {});
}

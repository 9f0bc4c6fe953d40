// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzzes BMP files, uncompressed and run-length, through the picture loader: its structure check,
// then Qt's reader.
#include "PictureFuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    return fuzzing::fuzzPictureKind(data, size, "fuzz_bmp", {QByteArrayView("BM", 2)});
}

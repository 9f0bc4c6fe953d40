// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzzes icon files, bitmap and PNG entries, through the picture loader: its structure check, then
// Qt's reader.
#include "PictureFuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    return fuzzing::fuzzPictureKind(data, size, "fuzz_ico",
                                    {QByteArrayView("\0\0\1\0", 4), QByteArrayView("\0\0\2\0", 4)});
}

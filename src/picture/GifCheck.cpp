// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/GifCheck.h"

namespace picture {

// Hops from block to block by their stated lengths, decoding no pixels, until the first image's
// sub-blocks end in a zero length; missing bytes or an unknown introducer give false.
bool isGifFirstFrameComplete(QByteArrayView bytes) {
    const auto byteAt = [&bytes](qsizetype at) {
        return at < bytes.size() ? quint8(bytes[at]) : -1;
    };
    const auto skipSubBlocks = [&byteAt](qsizetype at) -> qsizetype {
        for (int length = byteAt(at); length > 0; length = byteAt(at)) {
            at += 1 + length;
        }
        return byteAt(at) == 0 ? at + 1 : -1;
    };
    const int screenFlags = byteAt(10);
    if (screenFlags < 0) {
        return false;
    }
    // A flagged colour table has 2 << n entries of 3 bytes: n = 7 gives 768 bytes, so the blocks
    // start at 781.
    qsizetype at = 13 + ((screenFlags & 0x80) ? 3 * (qsizetype(2) << (screenFlags & 7)) : 0);
    while (at >= 0) {
        const int introducer = byteAt(at);
        if (introducer == 0x21) {
            at = skipSubBlocks(at + 2);
        } else if (introducer == 0x2C) {
            const int flags = byteAt(at + 9);
            if (flags < 0) {
                return false;
            }
            at += 10 + ((flags & 0x80) ? 3 * (qsizetype(2) << (flags & 7)) : 0);
            // The LZW code size byte must be there; the sub-blocks follow it.
            return byteAt(at) >= 0 && skipSubBlocks(at + 1) >= 0;
        } else {
            return false;
        }
    }
    return false;
}

} // namespace picture

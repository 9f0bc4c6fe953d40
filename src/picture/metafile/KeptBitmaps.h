// SPDX-License-Identifier: GPL-3.0-or-later
// The bitmaps one playback keeps while it plays (the patterns of its pattern brushes), held to
// one allowance: a file that makes many large patterns gets the later ones drawn in their
// fallback colour, so its object table never holds more than kMaxMetafileKeptBitmapBytes,
// however many slots it has. A deleted brush gives nothing back, so deleting and making
// patterns again cannot get past it either.
#pragma once

#include "picture/PictureLimits.h"

#include <QtGlobal>

namespace picture::metafile {

class KeptBitmaps {
public:
    // Takes bytes for a bitmap about to be made and kept; false once they would pass the
    // allowance.
    bool take(qint64 bytes) {
        if (bytes < 0 || bytes > kMaxMetafileKeptBitmapBytes - m_taken) {
            return false;
        }
        m_taken += bytes;
        return true;
    }
    qint64 taken() const { return m_taken; }

private:
    qint64 m_taken = 0;
};

} // namespace picture::metafile

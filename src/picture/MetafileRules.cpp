// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/MetafileRules.h"

#include <algorithm>

namespace picture {

namespace {

// Ternary raster operations, as both metafile formats store them.
constexpr quint32 kNotSrcErase = 0x001100A6;
constexpr quint32 kNotSrcCopy = 0x00330008;
constexpr quint32 kSrcInvert = 0x00660046;
constexpr quint32 kSrcAnd = 0x008800C6;
constexpr quint32 kMergePaint = 0x00BB0226;
constexpr quint32 kSrcPaint = 0x00EE0086;

} // namespace

QPainter::CompositionMode blitComposition(quint32 rasterOp) {
    switch (rasterOp) {
    case kSrcAnd:
        return QPainter::RasterOp_SourceAndDestination;
    case kSrcPaint:
        return QPainter::RasterOp_SourceOrDestination;
    case kSrcInvert:
        return QPainter::RasterOp_SourceXorDestination;
    case kNotSrcCopy:
        return QPainter::RasterOp_NotSource;
    // Not (source or destination) equals not source and not destination, which is how Qt names
    // this mode.
    case kNotSrcErase:
        return QPainter::RasterOp_NotSourceAndNotDestination;
    case kMergePaint:
        return QPainter::RasterOp_NotSourceOrDestination;
    default:
        return QPainter::CompositionMode_SourceOver;
    }
}

qint64 savedStatesToPop(qint32 which, qint64 depth) {
    if (which < 0) {
        // Widened before negating, since the lowest qint32 has no positive counterpart. The cap
        // keeps the count within what is saved: -5 with 3 states saved pops 3.
        return std::min<qint64>(-qint64(which), depth);
    }
    if (which > 0 && which <= depth) {
        // The named state goes too, along with those saved after it: with 5 saved, 2 pops states
        // 5, 4, 3 and 2, so 5 - 2 + 1 = 4.
        return depth - which + 1;
    }
    return 0;
}

} // namespace picture

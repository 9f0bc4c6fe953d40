// SPDX-License-Identifier: GPL-3.0-or-later
// Rules the two metafile players share, where both formats mean the same thing: how a blit's
// raster operation composes, and how many saved device states a RESTOREDC takes off.
#pragma once

#include <QPainter>
#include <QtGlobal>

namespace picture {

// The composition of a bitmap blit with raster operation `rasterOp` (the ternary codes both
// formats use); plain source copy and anything unknown draw over.
QPainter::CompositionMode blitComposition(quint32 rasterOp);

// How many states RESTOREDC(which) pops when `depth` states are saved: a negative number counts
// back from the latest, a positive one names a state counted from the first save; anything
// else pops none.
qint64 savedStatesToPop(qint32 which, qint64 depth);

} // namespace picture

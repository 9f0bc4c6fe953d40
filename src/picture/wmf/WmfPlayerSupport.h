// SPDX-License-Identifier: GPL-3.0-or-later
// Small pieces the player's record families share: parameters read as records store them,
// and brushes as Qt wants them.
#pragma once

#include "picture/metafile/Gdi.h"
#include "picture/metafile/Objects.h"
#include "picture/metafile/Reader.h"

#include <QBrush>
#include <QColor>
#include <QPointF>
#include <QRectF>
#include <array>
#include <optional>

namespace picture::wmf {

// A point as records store it, y before x; empty when the record ends before it.
std::optional<QPointF> readPoint(metafile::Reader &r);
// A 16-bit parameter; empty when the record ends before it.
std::optional<quint16> readWord(metafile::Reader &r);
// A COLORREF parameter; empty when the record ends before it.
std::optional<QColor> readColor(metafile::Reader &r);

// The bounding box of a shape or clip record in logical units.
struct LogicalBox {
    qint16 left = 0;
    qint16 top = 0;
    qint16 right = 0;
    qint16 bottom = 0;
};

// A rectangle as the blit records store it: its height and width, then its corner's y and x.
struct BlitBox {
    qint16 x = 0;
    qint16 y = 0;
    qint16 width = 0;
    qint16 height = 0;
};
BlitBox readBlitBox(metafile::Reader &r);

// A bounding box as shape and clip records store it, from the bottom edge to the left one.
LogicalBox readBox(metafile::Reader &r);

} // namespace picture::wmf

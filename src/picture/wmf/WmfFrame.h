// SPDX-License-Identifier: GPL-3.0-or-later
// Where playback starts: the window a file's coordinates begin in, and how the player's
// viewport space lands on the output (a scale and an offset per axis).
#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

namespace picture::wmf {

struct WmfFrame {
    QPointF windowOrg;
    QSizeF windowExt{1, 1};
    QSizeF viewportExt{1, 1};
    QPointF outputScale{1, 1};
    QPointF outputOffset;
    QRectF canvas; // the area drawn into, in output pixels
    // Drawing into part of a larger output: the canvas stays the clip when the file sets none.
    bool clipToCanvas = false;
};

} // namespace picture::wmf

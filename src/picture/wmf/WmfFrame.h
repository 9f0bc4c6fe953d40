// SPDX-License-Identifier: GPL-3.0-or-later
// Where playback starts: the window a file's coordinates begin in, and how the player's
// viewport space lands on the output device (a scale and an offset per axis).
#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

namespace picture::wmf {

struct WmfFrame {
    QPointF windowOrg;
    QSizeF windowExt{1, 1};
    QSizeF viewportExt{1, 1};
    QPointF deviceScale{1, 1};
    QPointF deviceOffset;
    QRectF canvas; // the output device's area in device pixels
    // Drawing into part of a larger device: the canvas stays the clip when the file sets none.
    bool clipToCanvas = false;
};

} // namespace picture::wmf

// SPDX-License-Identifier: GPL-3.0-or-later
// The drawing state a metafile changes record by record and that SAVEDC and RESTOREDC keep:
// the selected objects, colours and modes, the mapping from logical units to output pixels
// (window, viewport, world transform, and where the reference device lands on the output),
// the current position and the clip.
#pragma once

#include "picture/metafile/Gdi.h"
#include "picture/metafile/Objects.h"

#include <QPainterPath>
#include <QPointF>
#include <QRegion>
#include <QSizeF>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <optional>

namespace picture::metafile {

struct DeviceContext {
    Pen pen;
    Brush brush;
    Font font;
    QColor textColor = Qt::black;
    QColor bkColor = Qt::white;
    bool bkOpaque = true;
    bool windingFill = false;
    bool arcClockwise = false;
    quint32 textAlign = 0;
    quint32 rop2 = Rop2CopyPen;
    quint32 mapMode = MapText;
    QPointF windowOrg;
    QSizeF windowExt{1, 1};
    QPointF viewportOrg;
    QSizeF viewportExt{1, 1};
    QTransform world; // logical units to page units
    // The reference device's pixels (the page's units after the viewport) to output pixels.
    QTransform referenceToOutput;
    QPointF currentPosition; // logical units
    // Output pixels; none: the whole canvas. The clip is their intersection.
    std::optional<QRegion> clipRegion;
    std::optional<QPainterPath> clipPath;
};

// Selects a pen, brush or font into the device context, in place of the one in use; false
// when the object is none of them.
inline bool selectObject(const Object &object, DeviceContext &dc) {
    if (const auto *pen = std::get_if<Pen>(&object)) {
        dc.pen = *pen;
    } else if (const auto *brush = std::get_if<Brush>(&object)) {
        dc.brush = *brush;
    } else if (const auto *font = std::get_if<Font>(&object)) {
        dc.font = *font;
    } else {
        return false;
    }
    return true;
}

// Page units per logical unit along each axis in the isotropic and anisotropic map modes: the
// viewport extent over the window extent, the same along both axes for isotropic mapping.
// Inline: it is asked for every point mapped.
inline QPointF extentScale(const DeviceContext &dc) {
    double sx = dc.viewportExt.width() / dc.windowExt.width();
    double sy = dc.viewportExt.height() / dc.windowExt.height();
    if (dc.mapMode == MapIsotropic) {
        // Isotropic mapping keeps units square by shrinking the larger extent.
        const double unit = std::min(std::abs(sx), std::abs(sy));
        sx = std::copysign(unit, sx);
        sy = std::copysign(unit, sy);
    }
    return {sx, sy};
}

// A window or viewport extent scaled by num/denom along each axis; none for a zero factor or
// when an axis would leave [least, most] in size, so that repeated scaling never drives an
// extent to zero or infinity.
std::optional<QSizeF> scaledExtent(const QSizeF &extent, qint32 xNum, qint32 xDenom, qint32 yNum,
                                   qint32 yDenom, double least, double most);

// Logical units to the reference device's pixels, before the world transform: the map mode's
// scale between the window and the viewport origin. Metric and English modes come from the
// reference device's pixels per millimetre.
QTransform pageTransform(const DeviceContext &dc, QPointF referencePixelsPerMm);

} // namespace picture::metafile

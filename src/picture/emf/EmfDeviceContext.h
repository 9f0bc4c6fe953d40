// SPDX-License-Identifier: GPL-3.0-or-later
// The drawing state an enhanced metafile changes record by record and that SAVEDC and RESTOREDC
// keep: selected objects, colours, modes, the mapping, the world transform and the clip.
#pragma once

#include "picture/emf/EmfConstants.h"
#include "picture/emf/EmfObjects.h"

#include <QPainterPath>
#include <QPointF>
#include <QRegion>
#include <QSizeF>
#include <QTransform>
#include <optional>

namespace picture::emf {

struct EmfDeviceContext {
    EmfPen pen;
    EmfBrush brush;
    EmfFont font;
    QColor textColor = Qt::black;
    QColor bkColor = Qt::white;
    bool bkOpaque = true;
    bool windingFill = false;
    bool arcClockwise = false;
    quint32 textAlign = 0;
    quint32 rop2 = 13; // R2_COPYPEN
    quint32 mapMode = MapText;
    QPointF windowOrg;
    QSizeF windowExt{1, 1};
    QPointF viewportOrg;
    QSizeF viewportExt{1, 1};
    QTransform world;
    QPointF currentPosition; // logical units
    // Output pixels; none: the whole canvas. The clip is their intersection.
    std::optional<QRegion> clipRegion;
    std::optional<QPainterPath> clipPath;
};

} // namespace picture::emf

// SPDX-License-Identifier: GPL-3.0-or-later
// The drawing state a metafile changes record by record and that SAVEDC and RESTOREDC keep:
// selected objects, colours, modes, the coordinate mapping, the current position and the clip.
#pragma once

#include "picture/wmf/WmfConstants.h"
#include "picture/wmf/WmfObject.h"

#include <QPointF>
#include <QRegion>
#include <QSizeF>
#include <optional>

namespace picture::wmf {

struct WmfDeviceContext {
    WmfPen pen;
    WmfBrush brush;
    WmfFont font;
    QColor textColor = Qt::black;
    QColor bkColor = Qt::white;
    bool bkOpaque = true;
    bool windingFill = false;
    quint16 textAlign = 0;
    quint16 rop2 = Rop2CopyPen;
    quint16 mapMode = MapAnisotropic;
    QPointF windowOrg;
    QSizeF windowExt{1, 1};
    QPointF viewportOrg;
    QSizeF viewportExt{1, 1};
    QPointF outputScale{1, 1};
    QPointF outputOffset;
    bool viewportExtSet = false;
    QPointF currentPosition;     // logical units
    std::optional<QRegion> clip; // output pixels; none: the whole output
};

} // namespace picture::wmf

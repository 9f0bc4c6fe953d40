// SPDX-License-Identifier: GPL-3.0-or-later
// The graphics objects a metafile creates into its object table: pens, brushes, fonts and
// regions as the player needs them, and a placeholder for kinds it only has to count.
#pragma once

#include <QColor>
#include <QImage>
#include <QRegion>
#include <QString>
#include <variant>

namespace picture::wmf {

struct WmfPen {
    quint16 style = 0; // PS_* with end cap and join bits
    int width = 0;     // logical units; 0 draws one output pixel
    QColor color = Qt::black;
};

struct WmfBrush {
    quint16 style = 0; // BS_SOLID, BS_NULL, BS_HATCHED, BS_PATTERN, BS_DIBPATTERN...
    QColor color = Qt::white;
    quint16 hatch = 0;
    QImage pattern; // for pattern brushes, in output pixels
};

struct WmfFont {
    int height = 0; // logical units; negative: character height, positive: cell height
    int width = 0;
    int escapement = 0; // tenths of a degree, counter-clockwise
    int weight = 400;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    quint8 charset = 0;
    quint8 pitchAndFamily = 0;
    QString faceName;
};

// A palette, a bitmap or another object the player does not draw with: it still takes a slot.
struct WmfPlaceholder {};

using WmfObject = std::variant<WmfPlaceholder, WmfPen, WmfBrush, WmfFont, QRegion>;

} // namespace picture::wmf

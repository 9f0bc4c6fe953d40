// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/emf/EmfObjects.h"

namespace picture::emf {

namespace {

// Builds the stock pens, brushes and fonts that records select by number, afresh on each call, so
// no object is shared between callers. The small builders set only what differs from a
// default-constructed object.
metafile::Brush solidBrush(int grey) {
    metafile::Brush brush;
    brush.color = QColor(grey, grey, grey);
    return brush;
}

metafile::Pen solidPen(const QColor &color) {
    metafile::Pen pen;
    pen.color = color;
    return pen;
}

} // namespace

metafile::Font defaultFont() {
    metafile::Font font;
    font.charset = 1; // DEFAULT_CHARSET
    return font;
}

std::optional<metafile::Object> stockObject(quint32 index) {
    // Clearing the flag turns 0x80000005 into 5. The flag itself is not tested, so a bare 5 gives
    // the same brush, and telling stock numbers from table indexes is left to the caller.
    switch (index & ~kStockObjectFlag) {
    case 0:  // WHITE_BRUSH
    case 18: // DC_BRUSH, white until changed
        return solidBrush(255);
    case 1:
        return solidBrush(192);
    case 2:
        return solidBrush(128);
    case 3:
        return solidBrush(64);
    case 4:
        return solidBrush(0);
    case 5: {
        metafile::Brush brush;
        brush.kind = metafile::Brush::Kind::Null;
        return brush;
    }
    case 6:
        return solidPen(Qt::white);
    case 7:  // BLACK_PEN
    case 19: // DC_PEN, black until changed
        return solidPen(Qt::black);
    case 8: {
        metafile::Pen pen;
        pen.visible = false;
        return pen;
    }
    case 10:   // OEM_FIXED_FONT
    case 11:   // ANSI_FIXED_FONT
    case 16: { // SYSTEM_FIXED_FONT
        metafile::Font font = defaultFont();
        font.faceName = QStringLiteral("Courier New");
        font.pitchAndFamily = 0x31;
        return font;
    }
    case 12: // ANSI_VAR_FONT
    case 13: // SYSTEM_FONT
    case 14: // DEVICE_DEFAULT_FONT
    case 17: // DEFAULT_GUI_FONT
        return defaultFont();
    case 15: // DEFAULT_PALETTE
        // A placeholder rather than nothing, so the caller can tell this known number from an
        // unknown one.
        return metafile::Placeholder{};
    // Number 9 and everything above 19 end here.
    default:
        return std::nullopt;
    }
}

} // namespace picture::emf

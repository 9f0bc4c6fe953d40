// SPDX-License-Identifier: GPL-3.0-or-later
// The graphics objects an enhanced metafile creates into its object table (pens, brushes,
// fonts, palettes), the table itself, and the stock objects records select by number.
#pragma once

#include "picture/emf/EmfConstants.h"

#include <QColor>
#include <QImage>
#include <QString>
#include <optional>
#include <variant>
#include <vector>

namespace picture::emf {

struct EmfPen {
    quint32 style = 0; // PS_* with the type, end cap and join bits
    double width = 0;  // logical units; 0 (or a cosmetic pen) draws one pixel
    bool cosmetic = true;
    bool visible = true;
    QColor color = Qt::black;
    std::vector<double> dashes; // a user style's pattern, in logical units
};

struct EmfBrush {
    enum class Kind { Solid, Null, Hatched, Pattern };
    Kind kind = Kind::Solid;
    QColor color = Qt::white;
    quint32 hatch = 0;
    QImage pattern;
    // A monochrome pattern (Format_Mono) takes the background and text colours of the moment
    // it is drawn with, for its 0 and 1 bits.
    bool mono = false;
};

struct EmfFont {
    qint32 height = 0; // logical units; negative: character height, positive: cell height
    qint32 width = 0;
    qint32 escapement = 0; // tenths of a degree, counter-clockwise
    qint32 weight = 400;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    quint8 charset = 1;
    quint8 pitchAndFamily = 0;
    QString faceName;
};

// A palette, or an object the player does not draw with: it still fills its slot.
struct EmfPlaceholder {};

using EmfObject = std::variant<EmfPlaceholder, EmfPen, EmfBrush, EmfFont>;

// Slots are named by the records that create objects, from 1; indexes past
// kMaxMetafileObjectSlots are refused.
class EmfObjectTable {
public:
    bool insert(quint32 index, EmfObject object) {
        if (index == 0 || index > quint32(kMaxMetafileObjectSlots)) {
            return false;
        }
        if (index >= m_slots.size()) {
            m_slots.resize(size_t(index) + 1);
        }
        m_slots[index] = std::move(object);
        return true;
    }
    void remove(quint32 index) {
        if (index < m_slots.size()) {
            m_slots[index].reset();
        }
    }
    const EmfObject *find(quint32 index) const {
        return index < m_slots.size() && m_slots[index] ? &*m_slots[index] : nullptr;
    }

private:
    std::vector<std::optional<EmfObject>> m_slots;
};

// The stock object a number with the stock flag names; none for numbers it does not name.
std::optional<EmfObject> stockObject(quint32 index);

} // namespace picture::emf

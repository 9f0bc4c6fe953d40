// SPDX-License-Identifier: GPL-3.0-or-later
// The graphics objects a metafile creates (pens, brushes, fonts, regions, and placeholders for
// kinds only counted) and the object table that holds them: a Windows metafile's objects take
// the lowest free slot, an enhanced metafile's the slot its record names.
#pragma once

#include <QBrush>
#include <QColor>
#include <QImage>
#include <QRegion>
#include <QString>
#include <optional>
#include <set>
#include <variant>
#include <vector>

namespace picture::metafile {

struct Pen {
    quint32 style = 0; // PS_* with the type, end cap and join bits
    double width = 0;  // logical units; 0 (or a cosmetic pen) draws one output pixel
    bool cosmetic = true;
    bool visible = true;
    QColor color = Qt::black;
    std::vector<double> dashes; // a user style's pattern, in logical units
};

struct Brush {
    enum class Kind { Solid, Null, Hatched, Pattern };
    Kind kind = Kind::Solid;
    QColor color = Qt::white;
    quint32 hatch = 0;
    QImage pattern;
    // A monochrome pattern (Format_Mono) takes the background and text colours of the moment
    // it is drawn with, for its 0 and 1 bits.
    bool mono = false;
};

struct Font {
    qint32 height = 0; // logical units; negative: character height, positive: cell height
    qint32 width = 0;
    qint32 escapement = 0; // tenths of a degree, counter-clockwise
    qint32 weight = 400;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    quint8 charset = 0;
    quint8 pitchAndFamily = 0;
    QString faceName;
};

// The colour of a pattern brush whose bitmap cannot be drawn with.
inline const QColor kPatternFallback(128, 128, 128);

// A palette, a bitmap or another object playback does not draw with: it still takes a slot.
struct Placeholder {};

using Object = std::variant<Placeholder, Pen, Brush, Font, QRegion>;

// Qt's brush for a metafile brush, a pattern scaled by `patternScale` (output pixels per
// pattern pixel); a monochrome pattern in the background and text colours given.
QBrush qtBrush(const Brush &brush, const QColor &background, const QColor &text,
               QPointF patternScale);

class ObjectTable {
public:
    // Into the lowest free slot: the slot taken, or -1 when the table is full.
    int add(Object object);
    // Into the slot a record names, from 1; false for slot 0 or one past the limit.
    bool put(quint32 index, Object object);
    // False for an index that holds nothing.
    bool remove(qint64 index);
    const Object *find(qint64 index) const;

private:
    std::vector<std::optional<Object>> m_slots;
    std::set<qint64> m_free; // emptied slots below m_slots.size(), lowest first
};

} // namespace picture::metafile

// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/metafile/Objects.h"

#include "picture/PictureLimits.h"
#include "picture/metafile/Gdi.h"

#include <QTransform>
#include <algorithm>
#include <cmath>

namespace picture::metafile {

// Makes Qt brushes from the stored ones and keeps the table of a playback's objects. The table has
// two ways in, the lowest emptied slot or a slot named by the record, and both keep the set of
// emptied slots in step with the slots themselves.
QBrush qtBrush(const Brush &brush, const QColor &background, const QColor &text,
               QPointF patternScale) {
    switch (brush.kind) {
    case Brush::Kind::Null:
        return Qt::NoBrush;
    case Brush::Kind::Hatched:
        return QBrush(brush.color, hatchStyle(brush.hatch));
    case Brush::Kind::Pattern: {
        // A copy, so that setting its colours below leaves the stored pattern as it was.
        QImage image = brush.pattern;
        if (brush.mono) {
            // As files from chart programs expect it: 0 bits in the background colour, 1 bits
            // in the text colour.
            image.setColor(0, background.rgb());
            image.setColor(1, text.rgb());
        }
        QBrush pattern(image);
        const double sx = std::clamp(patternScale.x(), 1e-3, 1e3);
        // The size alone is used, so a y axis pointing up does not turn the pattern over.
        const double sy = std::clamp(std::abs(patternScale.y()), 1e-3, 1e3);
        pattern.setTransform(QTransform::fromScale(sx, sy));
        return pattern;
    }
    case Brush::Kind::Solid:
        break;
    }
    return QBrush(brush.color);
}

int ObjectTable::add(Object object) {
    if (!m_free.empty()) {
        // The set is ordered: after slots 5 and 2 are emptied, 2 is taken first.
        const qint64 index = *m_free.begin();
        m_free.erase(m_free.begin());
        m_slots[size_t(index)] = std::move(object);
        return int(index);
    }
    if (m_slots.size() >= size_t(kMaxMetafileObjectSlots)) {
        return -1;
    }
    m_slots.emplace_back(std::move(object));
    return int(m_slots.size()) - 1;
}

bool ObjectTable::put(quint32 index, Object object) {
    if (index == 0 || index > quint32(kMaxMetafileObjectSlots)) {
        return false;
    }
    if (index >= m_slots.size()) {
        // Slots passed over stay empty without entering m_free, which holds only slots that were
        // emptied by remove.
        m_slots.resize(size_t(index) + 1);
    }
    m_slots[index] = std::move(object);
    // Without this, a later add could overwrite the object just stored.
    m_free.erase(index);
    return true;
}

bool ObjectTable::remove(qint64 index) {
    if (index < 0 || size_t(index) >= m_slots.size() || !m_slots[size_t(index)]) {
        return false;
    }
    m_slots[size_t(index)].reset();
    m_free.insert(index);
    return true;
}

const Object *ObjectTable::find(qint64 index) const {
    if (index < 0 || size_t(index) >= m_slots.size() || !m_slots[size_t(index)]) {
        return nullptr;
    }
    // Points into the vector, so it must not be kept across an add or put, which may move the
    // slots.
    return &*m_slots[size_t(index)];
}

} // namespace picture::metafile

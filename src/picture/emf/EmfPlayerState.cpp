// SPDX-License-Identifier: GPL-3.0-or-later
// The player's device context records: saved and restored states, colours and modes, and the
// mapping from logical units to output pixels, the world transform its general case.
#include "picture/MetafileRules.h"
#include "picture/emf/EmfConstants.h"
#include "picture/emf/EmfPlayer.h"
#include "picture/emf/EmfPlayerSupport.h"
#include "picture/emf/EmfRecord.h"
#include "picture/metafile/Reader.h"

#include <array>
#include <cmath>

namespace picture::emf {

// Applies the device context records to m_dc and keeps m_transform, the matrix derived from it, in
// step. Qt applies the left factor first, so a point passes through the world transform, then the
// page mapping, then the step from reference to output. Methods that change the world transform,
// map mode, extents or origins must call this one afterwards, since map(), mapPath() and
// lengthOf() read only the stored product. Colours and the other modes need no such call. A record
// cut short changes nothing.
void EmfPlayer::updateTransform() {
    m_transform = m_dc.world * metafile::pageTransform(m_dc, m_setup.referencePixelsPerMm) *
                  m_dc.referenceToOutput;
    // An unusable product is still stored; only this flag marks it, so callers must test for it
    // before they draw.
    m_transformValid = usableTransform(m_transform);
}

QPointF EmfPlayer::map(const QPointF &logical) const {
    const QPointF p = m_transform.map(logical);
    return {clampCoordinate(p.x()), clampCoordinate(p.y())};
}

QPainterPath EmfPlayer::mapPath(const QPainterPath &logical) const {
    QPainterPath path = m_transform.map(logical);
    // Curve control points are elements too, so each is clamped on its own, and the path keeps its
    // element count and types.
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element &e = path.elementAt(i);
        path.setElementPositionAt(i, clampCoordinate(e.x), clampCoordinate(e.y));
    }
    return path;
}

double EmfPlayer::lengthOf(const QPointF &v) const {
    // Subtracting the mapped origin removes the translation: with a scale of 2 and an offset of
    // 100, (1, 0) maps to 102 and the origin to 100, giving 2.
    const QPointF d = m_transform.map(v) - m_transform.map(QPointF(0, 0));
    const double length = std::hypot(d.x(), d.y());
    // An overflowing or undefined length becomes 0, so callers that divide by the result must
    // check it first, as the text code does.
    return std::isfinite(length) ? std::min(length, kMaxMetafileCoordinate) : 0;
}

// [MS-EMF] 2.3.12 EMR_SETWORLDTRANSFORM, EMR_MODIFYWORLDTRANSFORM
void EmfPlayer::worldTransform(const EmfRecord &record) {
    metafile::Reader r(record.params());
    const bool modify = record.type == EmrModifyWorldTransform;
    std::array<float, 6> elements{}; // m11, m12, m21, m22, dx, dy
    for (float &element : elements) {
        element = r.readFloat();
    }
    // Only the modify record carries a mode; a set record takes 4 and so shares the replacing case
    // below.
    const quint32 mode = modify ? r.readUInt32() : 4;
    if (!r.ok()) {
        return;
    }
    const QTransform given(elements[0], elements[1], elements[2], elements[3], elements[4],
                           elements[5]);
    QTransform world = m_dc.world;
    switch (mode) {
    case 1: // MWT_IDENTITY
        world = QTransform();
        break;
    // With a given scale of 2 and a current shift of 10, x = 1 becomes 12 here; mode 3 shifts
    // first and yields 22.
    case 2: // MWT_LEFTMULTIPLY: the given transform applies first
        world = given * m_dc.world;
        break;
    case 3: // MWT_RIGHTMULTIPLY
        world = m_dc.world * given;
        break;
    case 4: // MWT_SET
        world = given;
        break;
    default:
        return;
    }
    // The floats may be infinite or not numbers, and products can overflow or turn singular. Such
    // a result is dropped and the previous world transform stays; identity needs no test.
    if (mode != 1 && !usableTransform(world)) {
        return;
    }
    m_dc.world = world;
    updateTransform();
}

void EmfPlayer::restoreDc(qint32 which) {
    if (!m_saved.restore(which, m_dc)) {
        return;
    }
    // The matrix and the painter's clip are kept outside m_dc, so both must be rebuilt from the
    // restored state.
    updateTransform();
    applyClip();
}

// [MS-EMF] 2.3.11 EMR_SAVEDC
void EmfPlayer::saveDc(const EmfRecord &) {
    m_saved.save(m_dc);
}

// [MS-EMF] 2.3.11 EMR_RESTOREDC
void EmfPlayer::restoreDcRecord(const EmfRecord &record) {
    metafile::Reader r(record.params());
    // Read as signed because a negative number counts back from the latest save, -1 being the most
    // recent.
    const qint32 which = r.readInt32();
    if (r.ok()) {
        restoreDc(which);
    }
}

// [MS-EMF] 2.3.11 EMR_SETTEXTCOLOR, EMR_SETBKCOLOR
void EmfPlayer::setColor(const EmfRecord &record) {
    metafile::Reader r(record.params());
    const quint32 value = r.readUInt32();
    if (r.ok()) {
        (record.type == EmrSetTextColor ? m_dc.textColor : m_dc.bkColor) = colorRef(value);
    }
}

// [MS-EMF] 2.3.11 EMR_SETBKMODE, EMR_SETPOLYFILLMODE, EMR_SETTEXTALIGN, EMR_SETROP2,
// EMR_SETARCDIRECTION, EMR_SETMAPMODE
void EmfPlayer::setMode(const EmfRecord &record) {
    metafile::Reader r(record.params());
    const quint32 value = r.readUInt32();
    if (!r.ok()) {
        return;
    }
    switch (record.type) {
    case EmrSetBkMode:
        m_dc.bkOpaque = value == BackgroundOpaque;
        break;
    case EmrSetPolyFillMode:
        m_dc.windingFill = value == PolyFillWinding;
        break;
    case EmrSetTextAlign:
        m_dc.textAlign = value;
        break;
    case EmrSetRop2:
        m_dc.rop2 = value;
        break;
    case EmrSetArcDirection:
        m_dc.arcClockwise = value == 2; // AD_CLOCKWISE
        break;
    // The map mode record lands here. A value out of range keeps the old mode, and this is the one
    // case that affects the transform.
    default:
        if (value >= MapText && value <= MapAnisotropic) {
            m_dc.mapMode = value;
            updateTransform();
        }
        break;
    }
}

// [MS-EMF] 2.3.11 EMR_SETWINDOWEXTEX, EMR_SETVIEWPORTEXTEX
void EmfPlayer::setExtent(const EmfRecord &record) {
    metafile::Reader r(record.params());
    const QPoint ext = r.readPointL();
    // A zero on either axis rejects the whole record, while negative extents pass and can flip an
    // axis.
    if (r.ok() && ext.x() != 0 && ext.y() != 0) {
        (record.type == EmrSetWindowExtEx ? m_dc.windowExt : m_dc.viewportExt) =
            QSizeF(ext.x(), ext.y());
        updateTransform();
    }
}

// [MS-EMF] 2.3.11 EMR_SETWINDOWORGEX, EMR_SETVIEWPORTORGEX
void EmfPlayer::setOrigin(const EmfRecord &record) {
    metafile::Reader r(record.params());
    const QPoint origin = r.readPointL();
    if (r.ok()) {
        (record.type == EmrSetWindowOrgEx ? m_dc.windowOrg : m_dc.viewportOrg) = origin;
        updateTransform();
    }
}

// [MS-EMF] 2.3.11 EMR_SCALEWINDOWEXTEX, EMR_SCALEVIEWPORTEXTEX
void EmfPlayer::scaleExtent(const EmfRecord &record) {
    metafile::Reader r(record.params());
    const QPoint x = r.readPointL(); // numerator, denominator
    const QPoint y = r.readPointL();
    if (!r.ok()) {
        return;
    }
    // A reference, so the scaled size is written straight back into the chosen extent; if scaling
    // yields nothing, extent and transform both stay.
    QSizeF &ext = record.type == EmrScaleWindowExtEx ? m_dc.windowExt : m_dc.viewportExt;
    // Extents stay within what a record could set, so scales stay finite.
    if (const auto scaled =
            metafile::scaledExtent(ext, x.x(), x.y(), y.x(), y.y(), 1, 2147483647.0)) {
        ext = *scaled;
        updateTransform();
    }
}

// [MS-EMF] 2.3.11 EMR_MOVETOEX
void EmfPlayer::moveTo(const EmfRecord &record) {
    metafile::Reader r(record.params());
    const QPoint to = r.readPointL();
    if (r.ok()) {
        // The position stays in logical units and is mapped when used, so later transform changes
        // affect it. Path points are stored already mapped and keep their place.
        m_dc.currentPosition = to;
        // The position moves even if the path refuses the point; m_path and m_pathVertices receive
        // it together or not at all.
        if (m_inPath && pathTakes(1)) {
            m_path.moveTo(map(to));
            m_pathVertices.push_back(map(to));
        }
    }
}

} // namespace picture::emf

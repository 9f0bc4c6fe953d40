// SPDX-License-Identifier: GPL-3.0-or-later
// The player's device context records: saved and restored states, colours and modes, and the
// mapping from logical units to output pixels.
#include "picture/MetafileRules.h"
#include "picture/metafile/Reader.h"
#include "picture/wmf/WmfConstants.h"
#include "picture/wmf/WmfPlayer.h"
#include "picture/wmf/WmfPlayerSupport.h"
#include "picture/wmf/WmfRecord.h"

#include <algorithm>
#include <cmath>

namespace picture::wmf {

// [MS-WMF] 2.3.5 META_SAVEDC
void WmfPlayer::saveDc(const WmfRecord &) {
    m_saved.save(m_dc);
    m_savedViewportExtSet.save(m_viewportExtSet);
}

// [MS-WMF] 2.3.5 META_RESTOREDC
void WmfPlayer::restoreDc(const WmfRecord &record) {
    metafile::Reader r(record.params);
    const qint16 which = r.readInt16();
    if (!r.ok()) {
        return;
    }
    if (!m_saved.restore(which, m_dc)) {
        return;
    }
    // The two stacks are always as deep as each other, so the same restore matches.
    m_savedViewportExtSet.restore(which, m_viewportExtSet);
    applyClip();
}

// [MS-WMF] 2.3.5 META_SETTEXTCOLOR
void WmfPlayer::setTextColor(const WmfRecord &record) {
    metafile::Reader r(record.params);
    if (const auto color = readColor(r)) {
        m_dc.textColor = *color;
    }
}

// [MS-WMF] 2.3.5 META_SETBKCOLOR
void WmfPlayer::setBkColor(const WmfRecord &record) {
    metafile::Reader r(record.params);
    if (const auto color = readColor(r)) {
        m_dc.bkColor = *color;
    }
}

// [MS-WMF] 2.3.5 META_SETBKMODE
void WmfPlayer::setBkMode(const WmfRecord &record) {
    metafile::Reader r(record.params);
    if (const auto mode = readWord(r)) {
        m_dc.bkOpaque = *mode == BackgroundOpaque;
    }
}

// [MS-WMF] 2.3.5 META_SETPOLYFILLMODE
void WmfPlayer::setPolyFillMode(const WmfRecord &record) {
    metafile::Reader r(record.params);
    if (const auto mode = readWord(r)) {
        m_dc.windingFill = *mode == PolyFillWinding;
    }
}

// [MS-WMF] 2.3.5 META_SETTEXTALIGN
void WmfPlayer::setTextAlign(const WmfRecord &record) {
    metafile::Reader r(record.params);
    if (const auto align = readWord(r)) {
        m_dc.textAlign = *align;
    }
}

// [MS-WMF] 2.3.5 META_SETROP2
void WmfPlayer::setRop2(const WmfRecord &record) {
    metafile::Reader r(record.params);
    if (const auto rop = readWord(r)) {
        m_dc.rop2 = *rop;
    }
}

// [MS-WMF] 2.3.5 META_SETMAPMODE
void WmfPlayer::setMapMode(const WmfRecord &record) {
    metafile::Reader r(record.params);
    if (const auto mode = readWord(r)) {
        m_dc.mapMode = *mode;
    }
}

// [MS-WMF] 2.3.5 META_SETWINDOWORG
void WmfPlayer::setWindowOrg(const WmfRecord &record) {
    metafile::Reader r(record.params);
    if (const auto origin = readPoint(r)) {
        m_dc.windowOrg = *origin;
    }
}

// [MS-WMF] 2.3.5 META_SETWINDOWEXT
void WmfPlayer::setWindowExt(const WmfRecord &record) {
    metafile::Reader r(record.params);
    if (const auto ext = readPoint(r); ext && ext->x() != 0 && ext->y() != 0) {
        m_dc.windowExt = QSizeF(ext->x(), ext->y());
    }
}

// [MS-WMF] 2.3.5 META_SETVIEWPORTORG
void WmfPlayer::setViewportOrg(const WmfRecord &record) {
    metafile::Reader r(record.params);
    if (const auto origin = readPoint(r)) {
        m_dc.viewportOrg = *origin;
    }
}

// [MS-WMF] 2.3.5 META_SETVIEWPORTEXT
void WmfPlayer::setViewportExt(const WmfRecord &record) {
    metafile::Reader r(record.params);
    const auto ext = readPoint(r);
    if (!ext || ext->x() == 0 || ext->y() == 0) {
        return;
    }
    if (!m_viewportExtSet) {
        // The first viewport extent is in the reference device's units, which mean nothing
        // here: rescale so that it keeps the size the frame gave, and let later changes count.
        const QTransform &placed = m_dc.referenceToOutput;
        m_dc.referenceToOutput =
            QTransform(placed.m11() * std::abs(m_dc.viewportExt.width() / ext->x()), 0, 0,
                       placed.m22() * std::abs(m_dc.viewportExt.height() / ext->y()), placed.dx(),
                       placed.dy());
        m_viewportExtSet = true;
    }
    m_dc.viewportExt = QSizeF(ext->x(), ext->y());
}

// [MS-WMF] 2.3.5 META_OFFSETWINDOWORG
void WmfPlayer::offsetWindowOrg(const WmfRecord &record) {
    metafile::Reader r(record.params);
    if (const auto offset = readPoint(r)) {
        m_dc.windowOrg += *offset;
    }
}

// [MS-WMF] 2.3.5 META_OFFSETVIEWPORTORG
void WmfPlayer::offsetViewportOrg(const WmfRecord &record) {
    metafile::Reader r(record.params);
    if (const auto offset = readPoint(r)) {
        m_dc.viewportOrg += *offset;
    }
}

// [MS-WMF] 2.3.5 META_SCALEWINDOWEXT, META_SCALEVIEWPORTEXT
void WmfPlayer::scaleExt(const WmfRecord &record) {
    metafile::Reader r(record.params);
    // Each ratio as denominator then numerator, y first.
    const QPoint y = r.readPointS();
    const QPoint x = r.readPointS();
    QSizeF &ext = record.function == ScaleWindowExt ? m_dc.windowExt : m_dc.viewportExt;
    const auto scaled =
        metafile::scaledExtent(ext, x.y(), x.x(), y.y(), y.x(), kMinExtent, kMaxExtent);
    if (r.ok() && scaled) {
        ext = *scaled;
    }
}

// [MS-WMF] 2.3.5 META_MOVETO
void WmfPlayer::moveTo(const WmfRecord &record) {
    metafile::Reader r(record.params);
    if (const auto to = readPoint(r)) {
        m_dc.currentPosition = *to;
    }
}

QPointF WmfPlayer::scale() const {
    // A Windows metafile is mapped by its extents whatever its map mode.
    const QPointF extent = metafile::extentScale(m_dc);
    const QTransform &placed = m_dc.referenceToOutput;
    // Extents are bounded, but their ratio and the output scale still multiply: keep the
    // result finite and non-zero, so that no coordinate becomes infinite or NaN.
    const auto bounded = [](double value) {
        return std::copysign(std::clamp(std::abs(value), kMinScale, kMaxScale), value);
    };
    return {bounded(extent.x() * placed.m11()), bounded(extent.y() * placed.m22())};
}

QPointF WmfPlayer::toOutput(double x, double y) const {
    const QPointF s = scale();
    const QTransform &placed = m_dc.referenceToOutput;
    const double dx =
        (x - m_dc.windowOrg.x()) * s.x() + m_dc.viewportOrg.x() * placed.m11() + placed.dx();
    const double dy =
        (y - m_dc.windowOrg.y()) * s.y() + m_dc.viewportOrg.y() * placed.m22() + placed.dy();
    return {clampCoordinate(dx), clampCoordinate(dy)};
}

QRectF WmfPlayer::toOutputRect(double left, double top, double right, double bottom) const {
    return QRectF(toOutput(left, top), toOutput(right, bottom)).normalized();
}

} // namespace picture::wmf

// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/emf/EmfPlayer.h"

#include "picture/emf/EmfConstants.h"
#include "picture/emf/EmfPlayerSupport.h"
#include "picture/emf/EmfRecord.h"
#include "picture/metafile/HandlerTable.h"
#include "picture/metafile/PlaybackLog.h"
#include "picture/metafile/Reader.h"

#include <QPainter>
#include <algorithm>
#include <array>

namespace picture::emf {

// Plays a metafile by walking its records in file order and handing each to the member function a
// table names for its type. The handlers work on shared state, chiefly the device context, the
// object table, the current path and the work budget, so what a record draws depends on the
// records before it. The constructor prepares the starting context and transform, and playback
// then continues from there without resetting anything, so each playback needs a player of its
// own.
EmfPlayer::EmfPlayer(QByteArrayView file, const EmfPlaySetup &setup, QPainter &painter)
    : m_file(file), m_setup(setup), m_painter(painter), m_shapeNotes(setup.features),
      m_budget(setup.stop) {
    m_dc.font = defaultFont();
    // In the graphics interface a negative font height gives the height of the characters
    // themselves, not of the whole line cell. It applies to text drawn before any font is
    // selected.
    m_dc.font.height = -12;
    m_dc.referenceToOutput = setup.referenceToOutput;
    // Has to come after the context is filled in, since the logical-to-output transform is derived
    // from it.
    updateTransform();
}

void EmfPlayer::play() {
    // The painter is the player's own and is never saved: Qt sets a clip up far more slowly
    // in a saved state.
    m_painter.setRenderHint(QPainter::Antialiasing, false);
    m_painter.setRenderHint(QPainter::TextAntialiasing, true);
    // Windows stretches bitmaps in metafiles without smoothing.
    m_painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // The starting clip must be on the painter before the first record, which may draw without
    // ever touching the clip.
    applyClip();
    EmfRecordWalker walker(m_file, m_setup.firstRecord);
    // Handlers spend from the same budget, so it can run out in the middle of a record. That
    // record is already counted as played, and a later playback limited to the count includes it.
    while (!m_budget.exhausted() && !m_budget.stopped()) {
        // A limit of 120 stops before the 121st record, 0 plays none, and a negative limit leaves
        // only the general cap.
        if ((m_setup.recordLimit >= 0 && m_recordsPlayed >= m_setup.recordLimit) ||
            m_recordsPlayed >= kMaxMetafileRecords) {
            break;
        }
        // The walker returns nothing both at the regular end and at a damaged record; only its
        // broken flag tells them apart.
        const std::optional<EmfRecord> record = walker.next();
        if (!record) {
            // What was drawn before a broken record stays: files cut off by their writer are
            // common, and the loader refuses files shorter than their header says.
            m_broken = walker.broken();
            break;
        }
        // A record whose basic cost cannot be paid is neither counted nor played.
        if (!m_budget.spend(kMetafileRecordCost)) {
            break;
        }
        // Counted before the handler runs, because recordIndex() subtracts one: while the first
        // record is handled, its index is 0. Records without a handler count too, so the record
        // limit means a position in the file and not a number of drawings.
        ++m_recordsPlayed;
        // Comments (EMF+ records among them: a dual file's EMF records draw the same picture),
        // palettes, and records without a visible effect here have no handler.
        if (const RecordHandler handler = handlerFor(record->type)) {
            (this->*handler)(*record);
        } else {
            ++m_recordsSkipped;
        }
    }
    // Each way out of the loop leads here, so stopped and cut-short playbacks are logged as well.
    metafile::logPlayback("enhanced metafile", m_recordsPlayed, m_recordsSkipped, m_budget);
}

// Finds the handler for a record type, or null, which the playback loop takes as a record to skip.
// The result is a pointer to a member function, bound to a player only at the call, so one table
// serves all players.
EmfPlayer::RecordHandler EmfPlayer::handlerFor(quint32 type) {
    using Entry = metafile::HandlerEntry<quint32, RecordHandler>;
    // Built once, on the first call. Several types can share a handler, which receives the whole
    // record and can tell them apart by its type. A type takes effect only through an entry here:
    // EmrFlattenPath and EmrWidenPath, for example, have none, so they leave the path as it is and
    // count as skipped.
    static const metafile::HandlerTable table(std::array{
        // Device context state, mapping and the world transform.
        Entry{EmrSaveDc, &EmfPlayer::saveDc},
        Entry{EmrRestoreDc, &EmfPlayer::restoreDcRecord},
        Entry{EmrSetTextColor, &EmfPlayer::setColor},
        Entry{EmrSetBkColor, &EmfPlayer::setColor},
        Entry{EmrSetBkMode, &EmfPlayer::setMode},
        Entry{EmrSetPolyFillMode, &EmfPlayer::setMode},
        Entry{EmrSetTextAlign, &EmfPlayer::setMode},
        Entry{EmrSetRop2, &EmfPlayer::setMode},
        Entry{EmrSetArcDirection, &EmfPlayer::setMode},
        Entry{EmrSetMapMode, &EmfPlayer::setMode},
        Entry{EmrSetWindowExtEx, &EmfPlayer::setExtent},
        Entry{EmrSetViewportExtEx, &EmfPlayer::setExtent},
        Entry{EmrSetWindowOrgEx, &EmfPlayer::setOrigin},
        Entry{EmrSetViewportOrgEx, &EmfPlayer::setOrigin},
        Entry{EmrScaleWindowExtEx, &EmfPlayer::scaleExtent},
        Entry{EmrScaleViewportExtEx, &EmfPlayer::scaleExtent},
        Entry{EmrSetWorldTransform, &EmfPlayer::worldTransform},
        Entry{EmrModifyWorldTransform, &EmfPlayer::worldTransform},
        Entry{EmrMoveToEx, &EmfPlayer::moveTo},
        // Objects.
        Entry{EmrCreatePen, &EmfPlayer::createPen},
        Entry{EmrExtCreatePen, &EmfPlayer::extCreatePen},
        Entry{EmrCreateBrushIndirect, &EmfPlayer::createBrush},
        Entry{EmrCreateMonoBrush, &EmfPlayer::createPatternBrush},
        Entry{EmrCreateDibPatternBrushPt, &EmfPlayer::createPatternBrush},
        Entry{EmrExtCreateFontIndirectW, &EmfPlayer::createFont},
        Entry{EmrCreatePalette, &EmfPlayer::createPalette},
        Entry{EmrSelectObject, &EmfPlayer::selectObjectRecord},
        Entry{EmrDeleteObject, &EmfPlayer::deleteObject},
        // Shapes and paths.
        Entry{EmrLineTo, &EmfPlayer::lineToRecord},
        Entry{EmrPolyline, &EmfPlayer::polyRecord},
        Entry{EmrPolygon, &EmfPlayer::polyRecord},
        Entry{EmrPolyBezier, &EmfPlayer::polyRecord},
        Entry{EmrPolyBezierTo, &EmfPlayer::polyRecord},
        Entry{EmrPolylineTo, &EmfPlayer::polyRecord},
        Entry{EmrPolyline16, &EmfPlayer::polyRecord},
        Entry{EmrPolygon16, &EmfPlayer::polyRecord},
        Entry{EmrPolyBezier16, &EmfPlayer::polyRecord},
        Entry{EmrPolyBezierTo16, &EmfPlayer::polyRecord},
        Entry{EmrPolylineTo16, &EmfPlayer::polyRecord},
        Entry{EmrPolyPolyline, &EmfPlayer::polyPolyRecord},
        Entry{EmrPolyPolygon, &EmfPlayer::polyPolyRecord},
        Entry{EmrPolyPolyline16, &EmfPlayer::polyPolyRecord},
        Entry{EmrPolyPolygon16, &EmfPlayer::polyPolyRecord},
        Entry{EmrRectangle, &EmfPlayer::boxRecord},
        Entry{EmrEllipse, &EmfPlayer::boxRecord},
        Entry{EmrRoundRect, &EmfPlayer::boxRecord},
        Entry{EmrArc, &EmfPlayer::arcRecord},
        Entry{EmrArcTo, &EmfPlayer::arcRecord},
        Entry{EmrChord, &EmfPlayer::arcRecord},
        Entry{EmrPie, &EmfPlayer::arcRecord},
        Entry{EmrAngleArc, &EmfPlayer::angleArc},
        Entry{EmrSetPixelV, &EmfPlayer::setPixel},
        Entry{EmrBeginPath, &EmfPlayer::beginPath},
        Entry{EmrEndPath, &EmfPlayer::endPath},
        Entry{EmrAbortPath, &EmfPlayer::abortPath},
        Entry{EmrCloseFigure, &EmfPlayer::closeFigure},
        Entry{EmrFillPath, &EmfPlayer::drawPath},
        Entry{EmrStrokePath, &EmfPlayer::drawPath},
        Entry{EmrStrokeAndFillPath, &EmfPlayer::drawPath},
        // Clipping and regions.
        Entry{EmrIntersectClipRect, &EmfPlayer::clipRect},
        Entry{EmrExcludeClipRect, &EmfPlayer::clipRect},
        Entry{EmrOffsetClipRgn, &EmfPlayer::offsetClip},
        Entry{EmrSetMetaRgn, &EmfPlayer::setMetaRegion},
        Entry{EmrExtSelectClipRgn, &EmfPlayer::selectClipRegion},
        Entry{EmrSelectClipPath, &EmfPlayer::selectClipPath},
        Entry{EmrFillRgn, &EmfPlayer::regionRecord},
        Entry{EmrFrameRgn, &EmfPlayer::regionRecord},
        Entry{EmrInvertRgn, &EmfPlayer::regionRecord},
        Entry{EmrPaintRgn, &EmfPlayer::regionRecord},
        // Text.
        Entry{EmrExtTextOutA, &EmfPlayer::extTextOut},
        Entry{EmrExtTextOutW, &EmfPlayer::extTextOut},
        // Bitmaps.
        Entry{EmrBitBlt, &EmfPlayer::blit},
        Entry{EmrStretchBlt, &EmfPlayer::blit},
        Entry{EmrAlphaBlend, &EmfPlayer::blit},
        Entry{EmrStretchDiBits, &EmfPlayer::stretchDiBits},
        Entry{EmrSetDiBitsToDevice, &EmfPlayer::stretchDiBits},
    });
    return table.find(type);
}

} // namespace picture::emf

// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/wmf/WmfPlayer.h"

#include "picture/metafile/HandlerTable.h"
#include "picture/metafile/PlaybackLog.h"
#include "picture/metafile/Reader.h"
#include "picture/wmf/WmfConstants.h"
#include "picture/wmf/WmfRecord.h"

#include <QPainter>
#include <algorithm>
#include <array>

namespace picture::wmf {

// Plays a metafile's records in file order onto a painter, or runs the same walk without one to
// measure. The constructor seeds the device context from the frame, then play() reads each record,
// looks up a member function for its function number and calls it on this object. Handlers pass
// results to later ones through shared members such as the device context, the object table and
// the clip, so record order matters. play() resets none of its counters or flags, so a player is
// meant for one run, and the result getters are read after it.
WmfPlayer::WmfPlayer(QByteArrayView records, const WmfFrame &frame, QPainter *painter,
                     VectorFeatures *features, const std::atomic_bool *stop)
    : m_records(records), m_frame(frame), m_painter(painter), m_features(features),
      m_shapeNotes(features), m_budget(stop) {
    m_dc.windowOrg = frame.windowOrg;
    m_dc.windowExt = frame.windowExt;
    m_dc.viewportExt = frame.viewportExt;
    // In this mode the x and y axes scale independently, so both components of the extents set
    // above matter.
    m_dc.mapMode = MapAnisotropic;
    // Scales first and then shifts: with a scale of 2 and an offset of 10, x = 5 lands at 20.
    m_dc.referenceToOutput = QTransform(frame.outputScale.x(), 0, 0, frame.outputScale.y(),
                                        frame.outputOffset.x(), frame.outputOffset.y());
}

void WmfPlayer::play() {
    // Paired with the restore() at the end. The loop is left by break and not by return, so that
    // restore() is reached.
    if (m_painter) {
        m_painter->save();
        m_painter->setRenderHint(QPainter::Antialiasing, false);
        m_painter->setRenderHint(QPainter::TextAntialiasing, true);
        // Windows stretches bitmaps in metafiles without smoothing.
        m_painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
        // Keeps Qt from painting a background of its own behind text, dashed lines and brush
        // patterns.
        m_painter->setBackgroundMode(Qt::TransparentMode);
        // Sets the starting clip before a record can draw. It comes after save(), so restore()
        // also takes the clip back.
        applyClip();
    }
    WmfRecordWalker walker(m_records);
    // Handlers return nothing, so one that has to end playback sets m_stop, as uniteRegion() does
    // when the budget is spent.
    while (!m_stop) {
        const std::optional<WmfRecord> record = walker.next();
        if (!record) {
            // Files that end without an end record are common enough; what they drew stays.
            m_stoppedEarly = walker.broken();
            break;
        }
        // Tested only once a further record was found: a file with exactly kMaxMetafileRecords
        // records ends normally, and one more makes it stop early.
        if (m_recordsPlayed >= kMaxMetafileRecords) {
            m_stoppedEarly = true;
            break;
        }
        // Counted before the handler runs because recordIndex() is this count minus one, which
        // gives the first record index 0.
        ++m_recordsPlayed;
        // A flat price for each record, paid before the lookup, so a long run of records without
        // handlers uses up the budget too.
        if (!spend(kMetafileRecordCost)) {
            break;
        }
        // Escapes, palettes, and records without a visible effect here have no handler.
        if (const RecordHandler handler = handlerFor(record->function)) {
            (this->*handler)(*record);
        } else {
            ++m_recordsSkipped;
        }
    }
    metafile::logPlayback("Windows metafile", m_recordsPlayed, m_recordsSkipped, m_budget);
    if (m_stop) {
        m_stoppedEarly = true;
    }
    if (m_painter) {
        m_painter->restore();
    }
}

// The table is built on the first call and shared by all players, which works because its entries
// hold member pointers and no object. play() counts a null result as a skipped record.
WmfPlayer::RecordHandler WmfPlayer::handlerFor(quint16 function) {
    using Entry = metafile::HandlerEntry<quint16, RecordHandler>;
    // Where several function numbers share a handler, it can look at record.function again:
    // clipRect() intersects for IntersectClipRect and subtracts otherwise. CreatePalette draws
    // nothing but needs its entry, since its handler fills a slot in the object table and later
    // indexes would shift without it.
    static const metafile::HandlerTable table(std::array{
        // Objects.
        Entry{CreatePenIndirect, &WmfPlayer::createPenIndirect},
        Entry{CreateBrushIndirect, &WmfPlayer::createBrushIndirect},
        Entry{DibCreatePatternBrush, &WmfPlayer::dibCreatePatternBrush},
        Entry{CreatePatternBrush, &WmfPlayer::createPatternBrush},
        Entry{CreateFontIndirect, &WmfPlayer::createFontIndirect},
        Entry{CreateRegion, &WmfPlayer::createRegion},
        Entry{CreatePalette, &WmfPlayer::createPalette},
        Entry{SelectObject, &WmfPlayer::selectObject},
        Entry{DeleteObject, &WmfPlayer::deleteObject},
        // Device context state and mapping.
        Entry{SaveDc, &WmfPlayer::saveDc},
        Entry{RestoreDc, &WmfPlayer::restoreDc},
        Entry{SetTextColor, &WmfPlayer::setTextColor},
        Entry{SetBkColor, &WmfPlayer::setBkColor},
        Entry{SetBkMode, &WmfPlayer::setBkMode},
        Entry{SetPolyFillMode, &WmfPlayer::setPolyFillMode},
        Entry{SetTextAlign, &WmfPlayer::setTextAlign},
        Entry{SetRop2, &WmfPlayer::setRop2},
        Entry{SetMapMode, &WmfPlayer::setMapMode},
        Entry{SetWindowOrg, &WmfPlayer::setWindowOrg},
        Entry{SetWindowExt, &WmfPlayer::setWindowExt},
        Entry{SetViewportOrg, &WmfPlayer::setViewportOrg},
        Entry{SetViewportExt, &WmfPlayer::setViewportExt},
        Entry{OffsetWindowOrg, &WmfPlayer::offsetWindowOrg},
        Entry{OffsetViewportOrg, &WmfPlayer::offsetViewportOrg},
        Entry{ScaleWindowExt, &WmfPlayer::scaleExt},
        Entry{ScaleViewportExt, &WmfPlayer::scaleExt},
        Entry{MoveTo, &WmfPlayer::moveTo},
        // Clipping and regions.
        Entry{IntersectClipRect, &WmfPlayer::clipRect},
        Entry{ExcludeClipRect, &WmfPlayer::clipRect},
        Entry{OffsetClipRegion, &WmfPlayer::offsetClipRegion},
        Entry{SelectClipRegion, &WmfPlayer::selectClipRegion},
        Entry{FillRegion, &WmfPlayer::regionRecord},
        Entry{FrameRegion, &WmfPlayer::regionRecord},
        Entry{PaintRegion, &WmfPlayer::regionRecord},
        Entry{InvertRegion, &WmfPlayer::regionRecord},
        // Shapes.
        Entry{LineTo, &WmfPlayer::lineTo},
        Entry{Polyline, &WmfPlayer::polyline},
        Entry{Polygon, &WmfPlayer::polyline},
        Entry{PolyPolygon, &WmfPlayer::polyPolygon},
        Entry{Rectangle, &WmfPlayer::boxShape},
        Entry{Ellipse, &WmfPlayer::boxShape},
        Entry{RoundRect, &WmfPlayer::boxShape},
        Entry{Arc, &WmfPlayer::arcLike},
        Entry{Pie, &WmfPlayer::arcLike},
        Entry{Chord, &WmfPlayer::arcLike},
        Entry{SetPixel, &WmfPlayer::setPixel},
        // Text.
        Entry{TextOut, &WmfPlayer::textOut},
        Entry{ExtTextOut, &WmfPlayer::extTextOut},
        // Bitmaps.
        Entry{PatBlt, &WmfPlayer::patBlt},
        Entry{DibBitBlt, &WmfPlayer::dibBlit},
        Entry{DibStretchBlt, &WmfPlayer::dibBlit},
        Entry{StretchDib, &WmfPlayer::dibBlit},
        Entry{BitBlt, &WmfPlayer::dibBlit},
        Entry{StretchBlt, &WmfPlayer::dibBlit},
        Entry{SetDibToDev, &WmfPlayer::setDibToDev},
    });
    return table.find(function);
}

} // namespace picture::wmf

// SPDX-License-Identifier: GPL-3.0-or-later
// Replays the records of one metafile onto a QPainter (or, without one, only measures what
// they would draw), keeping the device context, the object table and the limits on hostile input.
#pragma once

#include "picture/PictureDocument.h"
#include "picture/metafile/DeviceContext.h"
#include "picture/metafile/DrawnShapes.h"
#include "picture/metafile/KeptBitmaps.h"
#include "picture/metafile/Reader.h"
#include "picture/metafile/SavedStates.h"
#include "picture/metafile/WorkBudget.h"
#include "picture/wmf/WmfFrame.h"

#include <QByteArrayView>
#include <QPainterPath>
#include <QRectF>
#include <QSet>
#include <QString>
#include <optional>
#include <vector>

class QPainter;
class QFont;

namespace picture::wmf {

struct WmfRecord;

// The definition is split by record family: WmfPlayer.cpp (playback and dispatch),
// WmfPlayerObjects.cpp, WmfPlayerState.cpp (device context state and mapping), WmfPlayerClip.cpp
// (clipping and regions), WmfPlayerShapes.cpp, WmfPlayerText.cpp and WmfPlayerBitmaps.cpp.
class WmfPlayer {
public:
    // records: the bytes from the first record to the end of the file. With `features`, what
    // is drawn is also noted there, in output pixels.
    // With `stop`, playback ends early once the load it belongs to was stopped.
    WmfPlayer(QByteArrayView records, const WmfFrame &frame, QPainter *painter,
              VectorFeatures *features = nullptr, const std::atomic_bool *stop = nullptr);

    void play();

    // Union of the output rectangles of everything drawn (or that would have been drawn).
    QRectF drawnBounds() const { return m_drawnBounds; }
    // True when playback stopped at a limit or a broken record rather than at the end.
    bool stoppedEarly() const { return m_stoppedEarly; }
    qsizetype recordsPlayed() const { return m_recordsPlayed; }
    // True when playback stopped because the file needed more work than one playback may do.
    bool outOfWork() const { return m_budget.exhausted(); }
    // True when playback stopped because the load it belongs to was stopped.
    bool stopped() const { return m_budget.stopped(); }

private:
    using RecordHandler = void (WmfPlayer::*)(const WmfRecord &record);
    static RecordHandler handlerFor(quint16 function);

    // Objects.
    void createPenIndirect(const WmfRecord &record);
    void createBrushIndirect(const WmfRecord &record);
    void dibCreatePatternBrush(const WmfRecord &record);
    void createPatternBrush(const WmfRecord &record);
    void createFontIndirect(const WmfRecord &record);
    void createRegion(const WmfRecord &record);
    void createPalette(const WmfRecord &record);
    void selectObject(const WmfRecord &record);
    void deleteObject(const WmfRecord &record);

    // Device context state and mapping.
    void saveDc(const WmfRecord &record);
    void restoreDc(const WmfRecord &record);
    void setTextColor(const WmfRecord &record);
    void setBkColor(const WmfRecord &record);
    void setBkMode(const WmfRecord &record);
    void setPolyFillMode(const WmfRecord &record);
    void setTextAlign(const WmfRecord &record);
    void setRop2(const WmfRecord &record);
    void setMapMode(const WmfRecord &record);
    void setWindowOrg(const WmfRecord &record);
    void setWindowExt(const WmfRecord &record);
    void setViewportOrg(const WmfRecord &record);
    void setViewportExt(const WmfRecord &record);
    void offsetWindowOrg(const WmfRecord &record);
    void offsetViewportOrg(const WmfRecord &record);
    void scaleExt(const WmfRecord &record);
    void moveTo(const WmfRecord &record);
    QPointF scale() const;
    QPointF toOutput(double x, double y) const;
    QRectF toOutputRect(double left, double top, double right, double bottom) const;

    // Clipping and regions.
    void clipRect(const WmfRecord &record);
    void offsetClipRegion(const WmfRecord &record);
    void selectClipRegion(const WmfRecord &record);
    void regionRecord(const WmfRecord &record);
    QRect toOutputClipRect(double left, double top, double right, double bottom) const;
    std::optional<QRegion> toOutputRegion(const QRegion &logical);
    // The checked union of the core, the playback stopped when it spent the budget.
    std::optional<QRegion> uniteRegion(std::vector<QRect> rects);
    void applyClip();
    void setClip(std::optional<QRegion> clip);

    // Shapes.
    void lineTo(const WmfRecord &record);
    void polyline(const WmfRecord &record);
    void polyPolygon(const WmfRecord &record);
    void boxShape(const WmfRecord &record);
    void arcLike(const WmfRecord &record);
    void setPixel(const WmfRecord &record);
    QPolygonF readPoints(metafile::Reader &reader, int count) const;
    bool admit(const QRectF &outputBounds);
    bool spend(qint64 units);
    QPen outputPen() const;
    QBrush outputBrush(const metafile::Brush &brush) const;
    bool prepareRop2(QPen &pen, QBrush &brush) const;
    bool drawShape(const QPainterPath &outputPath, bool fill, bool stroke, DrawnShape::Kind kind,
                   const QRectF &exactBounds = QRectF());
    void noteVertices(const QPolygonF &outputPoints);
    void noteMarker(const QRectF &outputBounds);
    void fillOutputArea(const QPainterPath &outputPath, const QBrush &brush,
                        int compositionMode = -1, DrawnShape::Kind kind = DrawnShape::Kind::Path);
    int recordIndex() const { return int(m_recordsPlayed - 1); }
    void leaveOpaqueBackground();

    // Text.
    void textOut(const WmfRecord &record);
    void extTextOut(const WmfRecord &record);
    void drawText(QPointF logicalRef, QByteArrayView bytes, const std::vector<qint16> &dx,
                  quint16 options, const std::optional<QRectF> &logicalRect);
    std::optional<QFont> outputFont();
    QString admittedFaceName(const QString &faceName);

    // Bitmaps.
    void patBlt(const WmfRecord &record);
    void dibBlit(const WmfRecord &record);
    void setDibToDev(const WmfRecord &record);
    void drawBitmap(quint32 rasterOp, const QRectF &logicalDest, const QRect &source, QImage image);
    void blitWithoutSource(quint32 rasterOp, const QRectF &logicalDest);

    QByteArrayView m_records;
    WmfFrame m_frame;
    QPainter *m_painter;        // none: only measuring
    VectorFeatures *m_features; // none: not noted
    metafile::ShapeNotes m_shapeNotes;
    metafile::DeviceContext m_dc;
    // Whether a viewport extent came yet: the first one only rescales the reference device
    // onto the output. SAVEDC keeps it with the device context, in a stack of its own.
    bool m_viewportExtSet = false;
    metafile::SavedStates<metafile::DeviceContext> m_saved;
    metafile::SavedStates<bool> m_savedViewportExtSet;
    metafile::ObjectTable m_objects;
    metafile::KeptBitmaps m_keptBitmaps; // the patterns the object table holds
    QRectF m_drawnBounds;
    metafile::WorkBudget m_budget;
    qint64 m_clipRects = 0; // of the clip handed to the painter
    qint64 m_clipSpans = 0;
    bool m_clipSetUpPending = false; // the clip is still to be handed to Qt
    QSet<QString> m_faceNames;       // face names admitted so far
    QSet<QString> m_fontsMade;       // output fonts asked for so far, by their description
    qsizetype m_recordsPlayed = 0;
    qsizetype m_recordsSkipped = 0; // records without a handler
    bool m_stoppedEarly = false;
    bool m_stop = false;
};

} // namespace picture::wmf

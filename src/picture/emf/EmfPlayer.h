// SPDX-License-Identifier: GPL-3.0-or-later
// Replays the records of one enhanced metafile onto a QPainter, keeping the device context,
// the object table, the path and clip, and the limits on hostile input; at load it also
// collects what the file draws, for snapping.
#pragma once

#include "picture/PictureDocument.h"
#include "picture/emf/EmfObjects.h"
#include "picture/emf/EmfPlayerSupport.h"
#include "picture/metafile/DeviceContext.h"
#include "picture/metafile/DrawnShapes.h"
#include "picture/metafile/KeptBitmaps.h"
#include "picture/metafile/Reader.h"
#include "picture/metafile/SavedStates.h"
#include "picture/metafile/WorkBudget.h"

#include <QByteArrayView>
#include <QFont>
#include <QPainterPath>
#include <QTransform>
#include <map>
#include <optional>
#include <vector>

class QPainter;

namespace picture::emf {

struct EmfRecord;

// Where playback lands: the reference device's pixels mapped onto the painter, the part of
// the painter that is drawn, and the reference device's resolution for the metric map modes.
struct EmfPlaySetup {
    qsizetype firstRecord = 0;
    QTransform referenceToOutput;
    QRect canvas;
    QPointF referencePixelsPerMm{96 / 25.4, 96 / 25.4};
    qsizetype recordLimit = -1;             // records to play; -1: all
    VectorFeatures *features = nullptr;     // filled in picture pixels when given
    const std::atomic_bool *stop = nullptr; // the load's stop flag, looked at as work is done
};

class EmfPlayer {
public:
    EmfPlayer(QByteArrayView file, const EmfPlaySetup &setup, QPainter &painter);

    void play();

    qsizetype recordsPlayed() const { return m_recordsPlayed; }
    // True when the work budget ran out before the end of the records.
    bool budgetExhausted() const { return m_budget.exhausted(); }
    // True when playback stopped because the load it belongs to was stopped.
    bool stopped() const { return m_budget.stopped(); }
    // True when a record's size broke the chain of records.
    bool brokenChain() const { return m_broken; }
    // True when anything was drawn into the canvas.
    bool drewSomething() const { return m_drewSomething; }

private:
    using RecordHandler = void (EmfPlayer::*)(const EmfRecord &record);
    static RecordHandler handlerFor(quint32 type);

    // The definition is split by record family: EmfPlayer.cpp (playback and dispatch),
    // EmfPlayerState.cpp (device context state and mapping), EmfPlayerObjects.cpp,
    // EmfPlayerShapes.cpp (shapes, paths and drawing), EmfPlayerClip.cpp, EmfPlayerText.cpp
    // and EmfPlayerBitmaps.cpp.

    // Device context state and mapping.
    void saveDc(const EmfRecord &record);
    void restoreDcRecord(const EmfRecord &record);
    void setColor(const EmfRecord &record);
    void setMode(const EmfRecord &record);
    void setExtent(const EmfRecord &record);
    void setOrigin(const EmfRecord &record);
    void scaleExtent(const EmfRecord &record);
    void worldTransform(const EmfRecord &record);
    void moveTo(const EmfRecord &record);
    void restoreDc(qint32 which);
    void updateTransform();
    QPointF map(const QPointF &logical) const;
    QPainterPath mapPath(const QPainterPath &logical) const;
    bool transformUsable() const { return m_transformValid; }
    double lengthOf(const QPointF &logicalVector) const;

    // Objects.
    void createPen(const EmfRecord &record);
    void extCreatePen(const EmfRecord &record);
    void createBrush(const EmfRecord &record);
    void createPatternBrush(const EmfRecord &record);
    void createFont(const EmfRecord &record);
    void createPalette(const EmfRecord &record);
    void selectObjectRecord(const EmfRecord &record);
    void deleteObject(const EmfRecord &record);
    void selectObject(quint32 index);

    // Shapes and paths.
    void lineToRecord(const EmfRecord &record);
    void polyRecord(const EmfRecord &record);
    void polyPolyRecord(const EmfRecord &record);
    void boxRecord(const EmfRecord &record);
    void arcRecord(const EmfRecord &record);
    void angleArc(const EmfRecord &record);
    void setPixel(const EmfRecord &record);
    void beginPath(const EmfRecord &record);
    // Whether a part of this many elements may join the path being recorded; once one may not,
    // the path takes nothing more until the next one begins.
    bool pathTakes(qsizetype elements);
    void endPath(const EmfRecord &record);
    void abortPath(const EmfRecord &record);
    void closeFigure(const EmfRecord &record);
    void drawPath(const EmfRecord &record);
    std::vector<QPointF> readPoints(metafile::Reader &reader, bool sixteenBit, quint32 count);
    void lineTo(const QPointF &logical);

    // Drawing.
    bool admit(const QRectF &outputBounds, qint64 extraCost = 0);
    QPen outputPen() const;
    QBrush outputBrush(const metafile::Brush &brush) const;
    bool prepareRop2(QPen &pen, QBrush &brush);
    bool needsBackground(const QPen &pen, const QBrush &brush) const;
    bool payForBackground(const QRectF &bounds, const QPen &pen, const QBrush &brush);
    void drawShape(const QPainterPath &outputPath, bool fill, bool stroke, DrawnShape::Kind kind,
                   const QRectF &exactBounds = QRectF());
    void fillRegion(const QRegion &region, const QBrush &brush, int compositionMode,
                    DrawnShape::Kind kind = DrawnShape::Kind::Path);
    int recordIndex() const { return int(m_recordsPlayed - 1); }
    void noteVertices(const std::vector<QPointF> &outputPoints);
    void noteMarker(const QRectF &outputBounds);
    void noteClosedFigures(const QPainterPath &outputPath);

    // Clipping and regions.
    void clipRect(const EmfRecord &record);
    void offsetClip(const EmfRecord &record);
    void setMetaRegion(const EmfRecord &record);
    void selectClipRegion(const EmfRecord &record);
    void selectClipPath(const EmfRecord &record);
    void regionRecord(const EmfRecord &record);
    std::optional<QRegion> regionFromData(QByteArrayView data, const QTransform &toOutput);
    void combineClip(const QRegion &region, quint32 mode);
    void clipPathRecord(quint32 mode);
    void applyClip();
    qint64 clipSetUpCost() const;
    QRegion clipOrCanvas() const;

    // Text.
    void extTextOut(const EmfRecord &record);
    std::optional<QFont> outputFont(double pixels, double widthPixels);

    // Bitmaps.
    void blit(const EmfRecord &record);
    void stretchDiBits(const EmfRecord &record);
    void blitWithoutSource(quint32 rop, const QRectF &logicalDest);
    void drawBitmap(quint32 rop, const QRectF &logicalDest, QRect source, QImage image,
                    double opacity = 1.0);
    QImage decodeBitmap(const EmfRecord &record, const BitmapParts &parts, quint32 usage,
                        bool alpha);

    QByteArrayView m_file;
    EmfPlaySetup m_setup;
    QPainter &m_painter;
    metafile::DeviceContext m_dc;
    metafile::ShapeNotes m_shapeNotes;
    metafile::SavedStates<metafile::DeviceContext> m_saved;
    metafile::ObjectTable m_objects;
    metafile::KeptBitmaps m_keptBitmaps; // the patterns the object table holds
    metafile::WorkBudget m_budget;
    QTransform m_transform; // logical to output, from m_dc and the setup
    bool m_transformValid = true;
    bool m_inPath = false;
    QPainterPath m_path;     // output pixels
    bool m_pathFull = false; // a part did not fit: the path takes nothing more
    std::vector<QPointF> m_pathVertices;
    std::map<QString, QFont> m_fonts;
    qsizetype m_recordsPlayed = 0;
    qsizetype m_recordsSkipped = 0; // records without a handler
    bool m_broken = false;
    bool m_drewSomething = false;
    bool m_clipSetUpPending = true;
};

} // namespace picture::emf

// Replays the records of one metafile onto a QPainter (or, without one, only measures what
// they would draw), keeping the device context, the object table and the limits on hostile input.
#pragma once

#include "platform/wmf/WmfDeviceContext.h"
#include "platform/wmf/WmfFrame.h"
#include "platform/wmf/WmfObjectTable.h"

#include <QByteArrayView>
#include <QPainterPath>
#include <QRectF>
#include <optional>
#include <vector>

class QPainter;
class QFont;

namespace platform::wmf {

class WmfRecordReader;

class WmfPlayer {
public:
    // records: the bytes from the first record to the end of the file.
    WmfPlayer(QByteArrayView records, const WmfFrame &frame, QPainter *painter);

    void play();

    // Union of the device rectangles of everything drawn (or that would have been drawn).
    QRectF drawnBounds() const { return m_drawnBounds; }
    // True when playback stopped at a limit or a broken record rather than at the end.
    bool stoppedEarly() const { return m_stoppedEarly; }
    qsizetype recordsPlayed() const { return m_recordsPlayed; }

private:
    void playRecord(quint16 function, quint32 recordWords, WmfRecordReader &reader);

    // Mapping from logical units to device pixels.
    QPointF scale() const;
    QPointF toDevice(double x, double y) const;
    QRectF toDeviceRect(double left, double top, double right, double bottom) const;
    QRect toDeviceClipRect(double left, double top, double right, double bottom) const;
    QRegion toDeviceRegion(const QRegion &logical) const;
    QPolygonF readPoints(WmfRecordReader &reader, int count) const;

    // Drawing.
    bool admit(const QRectF &deviceBounds);
    QPen devicePen() const;
    bool prepareRop2(QPen &pen, QBrush &brush) const;
    void drawShape(const QPainterPath &devicePath, bool fill, bool stroke);
    void fillDeviceArea(const QPainterPath &devicePath, const QBrush &brush,
                        int compositionMode = -1);
    void drawText(QPointF logicalRef, QByteArrayView bytes, const std::vector<qint16> &dx,
                  quint16 options, const std::optional<QRectF> &logicalRect);
    std::optional<QFont> deviceFont() const;
    void drawBitmap(quint32 rasterOp, const QRectF &logicalDest, const QRect &source, QImage image);
    void blitWithoutSource(quint32 rasterOp, const QRectF &logicalDest);
    void applyClip();
    void setClip(std::optional<QRegion> clip);

    // Records with more than a line or two of work.
    void createFont(WmfRecordReader &reader);
    void createRegion(WmfRecordReader &reader);
    void selectObject(int index);
    void restoreDc(int relative);
    void setViewportExt(double width, double height);
    void textOut(WmfRecordReader &reader);
    void extTextOut(WmfRecordReader &reader);
    void arcLike(quint16 function, WmfRecordReader &reader);
    void polyPolygon(WmfRecordReader &reader);
    void dibBlit(quint16 function, quint32 recordWords, WmfRecordReader &reader);
    void setDibToDev(WmfRecordReader &reader);
    void regionRecord(quint16 function, WmfRecordReader &reader);

    QByteArrayView m_records;
    WmfFrame m_frame;
    QPainter *m_painter; // none: only measuring
    WmfDeviceContext m_dc;
    std::vector<WmfDeviceContext> m_saved;
    qint64 m_unsavedDepth = 0; // SAVEDC calls beyond the kept depth, still to be matched
    WmfObjectTable m_objects;
    QRectF m_drawnBounds;
    qint64 m_paintedPixels = 0;
    qsizetype m_recordsPlayed = 0;
    bool m_stoppedEarly = false;
    bool m_stop = false;
};

} // namespace platform::wmf

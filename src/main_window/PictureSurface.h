// SPDX-License-Identifier: GPL-3.0-or-later
// The picture surface: the widget that shows the picture of the graph. It holds the one copy of the
// picture, sizes itself to it at the current zoom, paints only what is exposed, reports the
// pointer in the picture's own twips and passes file drags on to whoever decides about them.
#pragma once

#include "picture/PictureDocument.h"
#include "picture/SingleWorker.h"
#include "picture/VectorTileCache.h"

#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <optional>
#include <vector>

class QDragMoveEvent;
class QDropEvent;
class QKeyEvent;
class QMouseEvent;
class QPainter;

namespace mainwindow {

class PictureSurface final : public QWidget {
    Q_OBJECT
public:
    explicit PictureSurface(QWidget *parent);

    // A new picture, shown at 100 %; the surface takes its size. A null image (or document)
    // empties the surface and leaves its size as it is.
    void setPicture(QImage picture);
    void setDocument(picture::PictureDocumentPtr document);
    const picture::PictureDocumentPtr &document() const { return m_document; }
    // Lets go of the picture, so that a newer one can decode in its memory, while what the
    // surface shows stays on screen as it looks now (one copy of the visible part); zoom and
    // size stay. The surface then holds no document until restorePicture or setDocument.
    void releasePicture();
    bool pictureReleased() const { return m_released; }
    // The size of the picture shown in its own pixels, also while it is let go of; empty when
    // there is none.
    QSize pictureSize() const;
    // The picture let go of, back at the zoom and size it was shown at.
    void restorePicture(picture::PictureDocumentPtr document);
    // True while documentChanged is emitted for a release or a restore: the same picture.
    bool samePictureAgain() const { return m_samePictureAgain; }
    // Memory the picture shown takes: its pixels, what is held beside them and the reduced copy.
    qint64 heldBytes() const;
    // The picture at 100 %; null when there is none.
    const QImage &picture() const;

    // True while a vector picture's render for the zoom shown is still being made (what is
    // shown meanwhile is the last render, scaled).
    bool rendering() const { return m_tiles.rendering(); }
    // False while what is shown waits for its sharp render.
    bool sharp() const { return m_tiles.seenIsSharp(); }

    // Memory held for the picture besides its pixels (its file's bytes, kept for the project):
    // the reduced copy drawn below 100 % fits beside both within the memory limit.
    void setBytesHeldBeside(qint64 bytes) { m_bytesHeldBeside = bytes; }
    // The reduced copy a raster picture is drawn from at this zoom, made off this thread when
    // first needed and kept while the level serves; null while the picture itself is drawn.
    QSize reducedCopySize() const { return m_reduced.size(); }
    // True while the copy the zoom needs is being made; the picture itself is drawn meanwhile
    // and the surface repaints once the copy is in.
    bool reducedCopyPending() const { return m_pendingLevel != 0; }

    // Logical pixels of the surface per picture pixel; the surface takes the zoomed size.
    double zoom() const { return m_zoom; }
    void setZoom(double zoom);

    // The picture position under a point of the surface, in twips: the top-left corner of the
    // device pixel under it, so the pointer keeps the screen's resolution at any zoom and
    // device pixel ratio (at 100 % and a ratio of 1, 15 twips per pixel, as always).
    QPointF twipsAt(const QPointF &surfacePoint) const;
    // Where a picture position in twips lies on the surface, in logical pixels.
    QPointF surfacePoint(const QPointF &twips) const;
    // The surface's pixel row or column that holds a picture position of twips.
    int surfacePixel(double twips) const;

    // Small marks drawn over the picture at these positions (twips), in colour; each leaves
    // the pixel under its centre and the ones beside it to be seen.
    void setMarkers(std::vector<QPointF> twips, const QColor &colour);
    void addMarker(QPointF twips);
    const std::vector<QPointF> &markers() const { return m_markers; }

    // The crosshair: a one-pixel row and column across the surface, drawn with the picture, so
    // a move repaints only the strips it leaves and enters, from the picture's own pixels.
    void setCrosshairShown(bool shown);
    // Shown, and the surface with it.
    bool crosshairShown() const { return m_crosshairShown && isVisible(); }
    // Through the surface pixel column at.x() and row at.y(); -1 puts a line off the surface.
    void placeCrosshair(QPoint at);
    // Where the horizontal or the vertical line lies on the surface, shown or not.
    QRect crosshairStrip(Qt::Orientation orientation) const;
    QColor crosshairColour() const { return m_crosshairColour; }
    void setCrosshairColour(const QColor &colour);

signals:
    // twips: the pointer's picture position (see twipsAt).
    void mouseMoved(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, QPointF twips);
    void mousePressed(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPointF twips);
    // Emitted for drag enter and drag move; a receiver accepts the event (with its drop
    // action) to allow the drop, or leaves it ignored.
    void dragOver(QDragMoveEvent *event);
    void dropped(QDropEvent *event);
    void crosshairColourChanged(const QColor &colour);
    // A new picture (or none) has been set.
    void documentChanged();
    // While the surface has the focus: an arrow key asks to move the reading position by
    // delta twips (one picture pixel, ten with Shift, one twip with Ctrl), Return or Enter to
    // click there.
    void readingStepped(QPointF delta);
    void readingClicked();
    // S: snap the reading position to what the picture draws near it.
    void snapRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The pointer's position on the surface in logical pixels, fractions included.
    QPointF exactPosition(const QMouseEvent &event);
    // Follows the window the surface is shown in, whose mouse events carry the exact position.
    void watchWindow();
    void takeZoomedSize();
    // What a raster is drawn from at `scale` device pixels per picture pixel below 100 %: the
    // picture itself down to 50 %, then the reduced copy of the level that suits the scale once
    // it is made. level is set to the level of what is returned (0: the picture itself).
    const QImage &reducedPicture(double scale, int &level);
    void startReducedCopy(int level);
    void dropReducedCopy();

    void paintArea(QPainter &painter, const QRect &exposed);
    void paintPicture(QPainter &painter, const QRect &covered);
    void paintMarkers(QPainter &painter, const QRect &exposed) const;
    // The surface pixels that show the picture pixel under a marker's centre.
    QRect markedPixel(QPointF twips) const;
    QRect markerExtent(QPointF twips) const;

    picture::PictureDocumentPtr m_document;
    double m_zoom = 1.0;
    std::vector<QPointF> m_markers;
    QColor m_markerColour;
    picture::VectorTileCache m_tiles; // renders of a vector picture above or below 100 %
    QImage m_reduced;
    int m_reducedLevel = 0;
    qint64 m_bytesHeldBeside = 0;
    bool m_released = false;
    bool m_pictureShownLogged = false;
    bool m_samePictureAgain = false;
    QPixmap m_releasedView; // what was on screen when the picture was let go of
    QPoint m_releasedViewAt;
    QSize m_releasedSize;
    QPointer<QWindow> m_watchedWindow;
    std::optional<QPointF> m_windowPointer;
    bool m_crosshairShown = false;
    QPoint m_crosshair;
    QColor m_crosshairColour;
    struct ReducedCopy {
        QImage image;
        int level = 0;
    };
    int m_pendingLevel = 0;
    // Last, so it stops before what its task's result is handed to goes.
    picture::SingleWorker<ReducedCopy> m_copier;
};

} // namespace mainwindow

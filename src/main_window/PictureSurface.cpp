#include "main_window/PictureSurface.h"

#include "platform/Twips.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWindow>
#include <cmath>

namespace mainwindow {

namespace {

// A position is that of the picture pixel under the pointer. At a scale factor above 1 the
// window system reports fractions of a pixel; taking the pixel keeps every position a multiple
// of 15 twips, so the same picture pixel reads the same values at any scale.
float twips(qreal pixels) {
    return static_cast<float>(platform::pixelsToTwips(std::floor(pixels)));
}

} // namespace

QPointF PictureSurface::exactPosition(const QMouseEvent &event) {
    // Qt rounds the position it hands a widget to whole logical pixels; at a scale factor of 2
    // the right half of a picture pixel would then read as the next pixel. The window saw the
    // same event unrounded just before.
    watchWindow();
    const QPointF rounded = event.globalPosition();
    const QPointF exact = m_windowPointer && m_windowPointer->toPoint() == rounded.toPoint()
                              ? *m_windowPointer
                              : rounded;
    return mapFromGlobal(exact);
}

void PictureSurface::watchWindow() {
    QWindow *handle = window()->windowHandle();
    if (handle == m_watchedWindow) {
        return;
    }
    if (m_watchedWindow) {
        m_watchedWindow->removeEventFilter(this);
    }
    m_watchedWindow = handle;
    m_windowPointer.reset();
    if (handle != nullptr) {
        handle->installEventFilter(this);
    }
}

bool PictureSurface::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_watchedWindow) {
        switch (event->type()) {
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            m_windowPointer = static_cast<QMouseEvent *>(event)->globalPosition();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void PictureSurface::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    watchWindow();
}

PictureSurface::PictureSurface(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("pictureSurface"));
    setAccessibleName(QStringLiteral("グラフの画像"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setAcceptDrops(true);
    setFocusPolicy(Qt::StrongFocus);
}

void PictureSurface::setPicture(QImage picture) {
    // The 32-bit layouts are painted straight from the picture, a strip at a time. Any other
    // layout is converted once here rather than on every repaint; the result replaces the
    // original, so the picture is still held only once.
    if (!picture.isNull()) {
        switch (picture.format()) {
        case QImage::Format_RGB32:
        case QImage::Format_ARGB32:
        case QImage::Format_ARGB32_Premultiplied:
            break;
        default:
            picture.convertTo(picture.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                        : QImage::Format_RGB32);
            break;
        }
        // One picture pixel is one logical pixel, whatever the file says about its density.
        picture.setDevicePixelRatio(1.0);
    }
    m_picture = std::move(picture);
    if (!m_picture.isNull()) {
        resize(m_picture.size());
    }
    update();
}

void PictureSurface::paintEvent(QPaintEvent *event) {
    QPainter painter(this);
    const QRect exposed = event->rect();
    const QRect covered = exposed.intersected(m_picture.rect());
    if (covered != exposed) {
        painter.fillRect(exposed, palette().color(QPalette::Button));
    }
    if (!covered.isEmpty()) {
        // At a whole device pixel ratio each picture pixel becomes a block of device pixels,
        // so its edges stay hard; only an uneven ratio, where blocks would differ in size,
        // is filtered.
        const qreal ratio = devicePixelRatioF();
        painter.setRenderHint(QPainter::SmoothPixmapTransform, ratio != std::floor(ratio));
        // A see-through picture is drawn over the background, not over what was painted there
        // before (a crosshair line that moved on would leave its dots behind).
        if (m_picture.hasAlphaChannel()) {
            painter.fillRect(covered, palette().color(QPalette::Button));
        }
        painter.drawImage(covered.topLeft(), m_picture, covered);
    }
}

void PictureSurface::mouseMoveEvent(QMouseEvent *event) {
    const QPointF at = exactPosition(*event);
    emit mouseMoved(event->buttons(), event->modifiers(), QPointF(twips(at.x()), twips(at.y())));
}

void PictureSurface::mousePressEvent(QMouseEvent *event) {
    const QPointF at = exactPosition(*event);
    emit mousePressed(event->button(), event->modifiers(), QPointF(twips(at.x()), twips(at.y())));
}

// The second press of a double click is no press of its own: a double click on a point
// collects that point once.
void PictureSurface::mouseDoubleClickEvent(QMouseEvent *event) {
    event->accept();
}

void PictureSurface::dragEnterEvent(QDragEnterEvent *event) {
    event->ignore();
    emit dragOver(event);
}

void PictureSurface::dragMoveEvent(QDragMoveEvent *event) {
    event->ignore();
    emit dragOver(event);
}

void PictureSurface::dropEvent(QDropEvent *event) {
    event->ignore();
    emit dropped(event);
}

} // namespace mainwindow

#include "main_window/PictureSurface.h"

#include "platform/Twips.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

namespace mainwindow {

namespace {

int buttonCode(Qt::MouseButtons buttons) {
    int code = 0;
    if (buttons & Qt::LeftButton) {
        code |= 1;
    }
    if (buttons & Qt::RightButton) {
        code |= 2;
    }
    if (buttons & Qt::MiddleButton) {
        code |= 4;
    }
    return code;
}

int shiftCode(Qt::KeyboardModifiers modifiers) {
    int code = 0;
    if (modifiers & Qt::ShiftModifier) {
        code |= 1;
    }
    if (modifiers & Qt::ControlModifier) {
        code |= 2;
    }
    if (modifiers & Qt::AltModifier) {
        code |= 4;
    }
    return code;
}

float twips(qreal pixels) {
    return static_cast<float>(platform::pixelsToTwips(pixels));
}

} // namespace

PictureSurface::PictureSurface(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Picture2"));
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
        painter.drawImage(covered.topLeft(), m_picture, covered);
    }
}

void PictureSurface::mouseMoveEvent(QMouseEvent *event) {
    const QPointF at = event->position();
    emit mouseMoved(buttonCode(event->buttons()), shiftCode(event->modifiers()), twips(at.x()),
                    twips(at.y()));
}

void PictureSurface::mousePressEvent(QMouseEvent *event) {
    const QPointF at = event->position();
    emit mousePressed(buttonCode(event->button()), shiftCode(event->modifiers()), twips(at.x()),
                      twips(at.y()));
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

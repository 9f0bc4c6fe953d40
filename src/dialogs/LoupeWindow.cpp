// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/LoupeWindow.h"

#include "dialogs/MagnifiedFrame.h"
#include "picture/Twips.h"
#include "picture/VectorTileCache.h"

#include <QKeyEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace dialogs {

namespace {

constexpr int kViewWidth = 240;
constexpr int kViewHeight = 216; // the picture; the readout's line is under it
constexpr int kTextMargin = 3;
// From this magnification up the picture pixels' borders are drawn, faintly.
constexpr int kGridFrom = 8;
constexpr int kWheelNotch = 120;

} // namespace

// The magnified picture with the crosshair at its centre, where the reading position lies, and
// the readout under it. One widget, painted in one pass, so following the pointer costs one
// repaint.
class LoupeView final : public QWidget {
public:
    explicit LoupeView(QWidget *parent) : QWidget(parent) {
        setObjectName(QStringLiteral("loupeView"));
        setAccessibleName(QStringLiteral("拡大鏡の画像"));
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFixedSize(kViewWidth, kViewHeight + fontMetrics().height() + 2 * kTextMargin);
        // A vector picture is rendered off the GUI thread, so following the pointer over a
        // heavy one never waits; the small view is painted again when the render is in.
        m_tiles.renderInBackground([this](const QRectF &) { update(); });
    }
    bool rendering() const { return m_tiles.rendering(); }

    void setReadout(const QString &text) {
        if (text != m_readout) {
            m_readout = text;
            // Read out by screen readers as the picture's description.
            setAccessibleDescription(text);
            update();
        }
    }
    const QString &readout() const { return m_readout; }

    void setDocument(picture::PictureDocumentPtr document) {
        m_document = std::move(document);
        m_tiles.clear();
        m_frame.clear();
        update();
    }
    void setPosition(QPointF twips) {
        if (twips != m_position) {
            m_position = twips;
            update();
        }
    }
    QPointF position() const { return m_position; }
    int magnification() const { return m_magnification; }
    void setMagnification(int magnification) {
        magnification = std::clamp(magnification, LoupeWindow::kMinimumMagnification,
                                   LoupeWindow::kMaximumMagnification);
        if (magnification != m_magnification) {
            m_magnification = magnification;
            update();
        }
    }
    void setColour(const QColor &colour) {
        if (colour != m_colour) {
            m_colour = colour;
            update();
        }
    }
    QPoint centre() const { return {width() / 2, kViewHeight / 2}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void paintRaster(QPainter &painter, const QPointF &origin);

    picture::PictureDocumentPtr m_document;
    picture::VectorTileCache m_tiles;
    QPointF m_position;
    int m_magnification = LoupeWindow::kStartMagnification;
    QColor m_colour;
    int m_wheelAngle = 0;
    MagnifiedFrame m_frame; // the magnified raster, kept from move to move
    QString m_readout;
};

void LoupeView::paintEvent(QPaintEvent *event) {
    QPainter painter(this);
    const QRect pictureArea(0, 0, width(), kViewHeight);
    if (!m_document || m_document->isVector()) {
        painter.fillRect(event->rect().intersected(pictureArea), palette().color(QPalette::Button));
    }
    const qreal ratio = devicePixelRatioF();
    const double scale = m_magnification;
    if (m_document) {
        // The picture's corner, placed so the reading position falls on the centre; on a whole
        // device pixel, so the picture's pixels stay sharp squares.
        const QPointF exact = QPointF(centre()) - m_position / picture::kTwipsPerPixel * scale;
        const QPointF origin(std::round(exact.x() * ratio) / ratio,
                             std::round(exact.y() * ratio) / ratio);
        if (m_document->isVector()) {
            painter.save();
            painter.translate(origin);
            const QSizeF scaled = QSizeF(m_document->size()) * scale;
            const QRect area = QRectF(-origin, QSizeF(pictureArea.size()))
                                   .intersected(QRectF(QPointF(0, 0), scaled))
                                   .toAlignedRect();
            painter.setClipRect(area);
            m_tiles.draw(painter, QRectF(QPointF(0, 0), scaled),
                         QRectF(QPointF(0, 0), QSizeF(m_document->size())), m_document);
            painter.restore();
        } else {
            paintRaster(painter, origin);
        }
    }
    // One device pixel wide, its top-left corner on the reading position.
    const QPointF at = centre();
    painter.fillRect(QRectF(0, at.y(), width(), 1.0 / ratio), m_colour);
    painter.fillRect(QRectF(at.x(), 0, 1.0 / ratio, kViewHeight), m_colour);

    const QRect textArea(0, kViewHeight, width(), height() - kViewHeight);
    painter.fillRect(textArea, palette().color(QPalette::Window));
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(QPointF(kTextMargin, kViewHeight + kTextMargin + fontMetrics().ascent()),
                     m_readout);
}

void LoupeView::paintRaster(QPainter &painter, const QPointF &origin) {
    // Magnified here, one device pixel at a time, and put on the screen as it is: Qt's scaled
    // drawing of an image goes span by span through its thread pool, which costs more than the
    // rest of a pointer move.
    const qreal ratio = devicePixelRatioF();
    const QSize device(static_cast<int>(std::ceil(width() * ratio)),
                       static_cast<int>(std::ceil(kViewHeight * ratio)));
    const QPoint corner(static_cast<int>(std::lround(origin.x() * ratio)),
                        static_cast<int>(std::lround(origin.y() * ratio)));
    MagnifiedFrame::Look look;
    look.image = &m_document->image();
    look.magnification = m_magnification;
    look.ratio = ratio;
    look.background = palette().color(QPalette::Button).rgb();
    look.gridFrom = kGridFrom;
    m_frame.draw(painter, look, device, corner);
}

void LoupeView::wheelEvent(QWheelEvent *event) {
    m_wheelAngle += event->angleDelta().y();
    while (m_wheelAngle >= kWheelNotch) {
        m_wheelAngle -= kWheelNotch;
        setMagnification(m_magnification * 2);
    }
    while (m_wheelAngle <= -kWheelNotch) {
        m_wheelAngle += kWheelNotch;
        setMagnification(m_magnification / 2);
    }
    event->accept();
}

LoupeWindow::LoupeWindow(QWidget *owner) : QWidget(owner) {
    setObjectName(QStringLiteral("loupeWindow"));
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("拡大鏡"));
    setAccessibleName(QStringLiteral("拡大鏡"));

    m_view = new LoupeView(this);
    m_view->setColour(palette().color(QPalette::WindowText));
    m_view->setFocusPolicy(Qt::StrongFocus);
    setFixedSize(m_view->size());
}

LoupeWindow::~LoupeWindow() = default;

void LoupeWindow::setDocument(picture::PictureDocumentPtr document) {
    m_view->setDocument(std::move(document));
}

void LoupeWindow::showAt(QPointF twips, const QString &readout) {
    m_view->setPosition(twips);
    m_view->setReadout(readout);
}

QString LoupeWindow::readout() const {
    return m_view->readout();
}

QPointF LoupeWindow::position() const {
    return m_view->position();
}

int LoupeWindow::magnification() const {
    return m_view->magnification();
}

void LoupeWindow::setMagnification(int magnification) {
    m_view->setMagnification(magnification);
}

void LoupeWindow::setLineColour(const QColor &colour) {
    m_view->setColour(colour);
}

QWidget *LoupeWindow::view() const {
    return m_view;
}

bool LoupeWindow::rendering() const {
    return m_view->rendering();
}

QPoint LoupeWindow::viewCentre() const {
    return m_view->centre();
}

void LoupeWindow::hideEvent(QHideEvent *event) {
    QWidget::hideEvent(event);
    // A hide of the window system's own (the owner minimised) is no choice of the user's.
    if (!event->spontaneous()) {
        emit hidden();
    }
}

void LoupeWindow::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        hide();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace dialogs

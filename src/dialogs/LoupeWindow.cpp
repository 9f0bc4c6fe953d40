// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/LoupeWindow.h"

#include "platform/PictureTiles.h"
#include "platform/Twips.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace dialogs {

namespace {

constexpr int kViewWidth = 240;
constexpr int kViewHeight = 216;
// From this magnification up the picture pixels' borders are drawn, faintly.
constexpr int kGridFrom = 8;
constexpr int kWheelNotch = 120;

} // namespace

// The magnified picture with the crosshair at its centre, where the reading position lies.
class LoupeView final : public QWidget {
public:
    explicit LoupeView(QWidget *parent) : QWidget(parent) {
        setObjectName(QStringLiteral("loupeView"));
        setAccessibleName(QStringLiteral("拡大鏡の画像"));
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFixedSize(kViewWidth, kViewHeight);
    }

    void setDocument(platform::PictureDocumentPtr document) {
        m_document = std::move(document);
        m_tiles.setDocument(m_document);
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
    QPoint centre() const { return {width() / 2, height() / 2}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void paintRaster(QPainter &painter, const QPointF &origin);

    platform::PictureDocumentPtr m_document;
    platform::PictureTiles m_tiles;
    QPointF m_position;
    int m_magnification = LoupeWindow::kStartMagnification;
    QColor m_colour;
    int m_wheelAngle = 0;
};

void LoupeView::paintEvent(QPaintEvent *event) {
    QPainter painter(this);
    painter.fillRect(event->rect(), palette().color(QPalette::Button));
    const qreal ratio = devicePixelRatioF();
    const double scale = m_magnification;
    if (m_document) {
        // The picture's corner, placed so the reading position falls on the centre; on a whole
        // device pixel, so the picture's pixels stay sharp squares.
        const QPointF exact = QPointF(centre()) - m_position / platform::kTwipsPerPixel * scale;
        const QPointF origin(std::round(exact.x() * ratio) / ratio,
                             std::round(exact.y() * ratio) / ratio);
        if (m_document->isVector()) {
            painter.save();
            painter.translate(origin);
            const QSizeF scaled = QSizeF(m_document->size()) * scale;
            const QRect area = QRectF(-origin, QSizeF(size()))
                                   .intersected(QRectF(QPointF(0, 0), scaled))
                                   .toAlignedRect();
            painter.setClipRect(area);
            m_tiles.paint(painter, area, scale, ratio);
            painter.restore();
        } else {
            paintRaster(painter, origin);
        }
    }
    // One device pixel wide, its top-left corner on the reading position.
    const QPointF at = centre();
    painter.fillRect(QRectF(0, at.y(), width(), 1.0 / ratio), m_colour);
    painter.fillRect(QRectF(at.x(), 0, 1.0 / ratio, height()), m_colour);
}

void LoupeView::paintRaster(QPainter &painter, const QPointF &origin) {
    const double scale = m_magnification;
    const QRect source = QRect(QPoint(static_cast<int>(std::floor(-origin.x() / scale)),
                                      static_cast<int>(std::floor(-origin.y() / scale))),
                               QPoint(static_cast<int>(std::ceil((width() - origin.x()) / scale)),
                                      static_cast<int>(std::ceil((height() - origin.y()) / scale))))
                             .intersected(m_document->image().rect());
    if (source.isEmpty()) {
        return;
    }
    const QRectF target(origin + QPointF(source.topLeft()) * scale, QSizeF(source.size()) * scale);
    m_document->draw(painter, target, source);
    if (m_magnification < kGridFrom) {
        return;
    }
    painter.save();
    QPen grid(QColor(128, 128, 128, 70));
    grid.setCosmetic(true);
    grid.setWidth(0);
    painter.setPen(grid);
    for (int column = source.left(); column <= source.right() + 1; ++column) {
        const double x = origin.x() + column * scale;
        painter.drawLine(QLineF(x, target.top(), x, target.bottom()));
    }
    for (int row = source.top(); row <= source.bottom() + 1; ++row) {
        const double y = origin.y() + row * scale;
        painter.drawLine(QLineF(target.left(), y, target.right(), y));
    }
    painter.restore();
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
    m_readout = new QLabel(this);
    m_readout->setObjectName(QStringLiteral("loupeReadout"));
    m_readout->setAccessibleName(QStringLiteral("拡大鏡の読み取り値"));
    m_readout->setAlignment(Qt::AlignCenter);
    m_readout->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    m_readout->setFocusPolicy(Qt::StrongFocus);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(m_view);
    layout->addWidget(m_readout);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

LoupeWindow::~LoupeWindow() = default;

void LoupeWindow::setDocument(platform::PictureDocumentPtr document) {
    m_view->setDocument(std::move(document));
}

void LoupeWindow::showAt(QPointF twips, const QString &readout) {
    m_view->setPosition(twips);
    if (m_readout->text() != readout) {
        m_readout->setText(readout);
    }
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

QPoint LoupeWindow::viewCentre() const {
    return m_view->centre();
}

void LoupeWindow::showEvent(QShowEvent *event) {
    // The first time beside the owner's top-right corner, on its screen; afterwards where the
    // user left it.
    if (!m_placed && parentWidget() != nullptr) {
        m_placed = true;
        const QRect owner = parentWidget()->window()->frameGeometry();
        QPoint at = owner.topRight() + QPoint(8, 0);
        if (const QScreen *screen = parentWidget()->screen()) {
            const QRect area = screen->availableGeometry();
            at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - width())));
            at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() - height())));
        }
        move(at);
    }
    QWidget::showEvent(event);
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

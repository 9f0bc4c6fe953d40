// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/LoupeWindow.h"

#include "picture/Twips.h"
#include "picture/VectorTileCache.h"

#include <QKeyEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace dialogs {

namespace {

constexpr int kViewWidth = 240;
constexpr int kViewHeight = 216; // the picture; the readout's line is under it
constexpr int kTextMargin = 3;
// From this magnification up the picture pixels' borders are drawn, faintly: a grey laid over
// the picture at this opacity (of 255).
constexpr int kGridFrom = 8;
constexpr int kGridGrey = 128;
constexpr int kGridOpacity = 70;

QRgb gridTinted(QRgb pixel) {
    const auto tint = [](int channel) {
        return channel + (kGridGrey - channel) * kGridOpacity / 255;
    };
    return qRgb(tint(qRed(pixel)), tint(qGreen(pixel)), tint(qBlue(pixel)));
}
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
    QImage m_frame; // the magnified raster, reused from move to move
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
    if (m_frame.size() != device) {
        m_frame = QImage(device, QImage::Format_RGB32);
    }
    const double step = m_magnification * ratio; // device pixels per picture pixel
    const double left = origin.x() * ratio;
    const double top = origin.y() * ratio;
    const QImage &image = m_document->image();
    const auto pictureColumn = [&](int x) {
        return static_cast<int>(std::floor((x - left) / step));
    };
    const auto pictureRow = [&](int y) { return static_cast<int>(std::floor((y - top) / step)); };
    const QRect source =
        QRect(QPoint(pictureColumn(0), pictureRow(0)),
              QPoint(pictureColumn(device.width() - 1), pictureRow(device.height() - 1)))
            .intersected(image.rect());
    const QRgb background = palette().color(QPalette::Button).rgb();
    if (source.isEmpty()) {
        m_frame.fill(background);
    } else {
        const QImage part = image.copy(source).convertToFormat(QImage::Format_RGB32);
        const bool grid = m_magnification >= kGridFrom;
        // The picture's pixels as they look under the grid, each tinted once.
        QImage tinted = part;
        if (grid) {
            for (int y = 0; y < tinted.height(); ++y) {
                auto *line = reinterpret_cast<QRgb *>(tinted.scanLine(y));
                std::transform(line, line + tinted.width(), line, gridTinted);
            }
        }
        // For each device column: the pixel of part it shows (-1: none), and whether a picture
        // pixel's border runs along it. A device row repeats the one above it unless it starts
        // a picture row.
        std::vector<int> columns(device.width());
        std::vector<int> borders;
        for (int x = 0; x < device.width(); ++x) {
            const int column = pictureColumn(x);
            const bool inside = source.left() <= column && column <= source.right();
            columns[x] = inside ? column - source.left() : -1;
            if (grid && inside && column != pictureColumn(x - 1)) {
                borders.push_back(x);
            }
        }
        const qsizetype rowBytes = qsizetype(device.width()) * qsizetype(sizeof(QRgb));
        bool previousWasBorder = false;
        for (int y = 0; y < device.height(); ++y) {
            auto *out = reinterpret_cast<QRgb *>(m_frame.scanLine(y));
            const int row = pictureRow(y);
            if (row < source.top() || row > source.bottom()) {
                std::fill(out, out + device.width(), background);
                continue;
            }
            const bool rowBorder = grid && row != pictureRow(y - 1);
            if (y > 0 && row == pictureRow(y - 1) && !previousWasBorder) {
                std::memcpy(out, m_frame.constScanLine(y - 1), size_t(rowBytes));
                continue;
            }
            previousWasBorder = rowBorder;
            const int partRow = row - source.top();
            const auto *in = reinterpret_cast<const QRgb *>(part.constScanLine(partRow));
            const auto *tintedIn = reinterpret_cast<const QRgb *>(tinted.constScanLine(partRow));
            const QRgb *from = rowBorder ? tintedIn : in;
            for (int x = 0; x < device.width(); ++x) {
                const int column = columns[x];
                out[x] = column < 0 ? background : from[column];
            }
            for (int x : borders) {
                out[x] = tintedIn[columns[x]];
            }
        }
    }
    m_frame.setDevicePixelRatio(ratio);
    painter.drawImage(QPointF(0, 0), m_frame);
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

// SPDX-License-Identifier: GPL-3.0-or-later
#include "main_window/PictureSurface.h"

#include "main_window/StartupLog.h"
#include "picture/PaintThreads.h"
#include "picture/PictureMemory.h"
#include "picture/Twips.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWindow>
#include <algorithm>
#include <array>
#include <cmath>

namespace mainwindow {

namespace {

// A zoomed size this close to a whole pixel is that pixel, so a fitted picture needs no bar.
constexpr double kWholePixel = 1e-6;

int zoomedLength(int pixels, double zoom) {
    return std::max(1, static_cast<int>(std::ceil(pixels * zoom - kWholePixel)));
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

namespace {
// The copy of the largest picture takes a fraction of a second; nothing is shown meanwhile
// besides the picture itself, so there is no "slow" note to give.
constexpr int kNeverSlowMs = 60 * 60 * 1000;
} // namespace

PictureSurface::PictureSurface(QWidget *parent)
    : QWidget(parent), m_copier(
                           kNeverSlowMs, [] {},
                           [this](const ReducedCopy &copy) {
                               m_pendingLevel = 0;
                               if (copy.image.isNull() || !m_document) {
                                   return;
                               }
                               m_reduced = copy.image;
                               m_reducedLevel = copy.level;
                               update();
                           }) {
    setObjectName(QStringLiteral("pictureSurface"));
    setAccessibleName(QStringLiteral("グラフの画像"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setAcceptDrops(true);
    setFocusPolicy(Qt::StrongFocus);
    m_crosshairColour = palette().color(QPalette::WindowText);
    // A vector picture at a new zoom is rendered off this thread; each render in repaints
    // only the area it covers.
    m_tiles.renderInBackground(
        [this](const QRectF &area) { update(area.toAlignedRect().adjusted(-1, -1, 1, 1)); });
}

void PictureSurface::setCrosshairShown(bool shown) {
    if (shown == m_crosshairShown) {
        return;
    }
    m_crosshairShown = shown;
    update(crosshairStrip(Qt::Horizontal));
    update(crosshairStrip(Qt::Vertical));
}

void PictureSurface::placeCrosshair(QPoint at) {
    if (at == m_crosshair) {
        return;
    }
    const QRect oldRow = crosshairStrip(Qt::Horizontal);
    const QRect oldColumn = crosshairStrip(Qt::Vertical);
    m_crosshair = at;
    if (!m_crosshairShown) {
        return;
    }
    // Only a line that moved repaints: the strip it leaves and the strip it enters.
    if (oldRow.y() != at.y()) {
        update(oldRow);
        update(crosshairStrip(Qt::Horizontal));
    }
    if (oldColumn.x() != at.x()) {
        update(oldColumn);
        update(crosshairStrip(Qt::Vertical));
    }
}

QRect PictureSurface::crosshairStrip(Qt::Orientation orientation) const {
    return orientation == Qt::Horizontal ? QRect(0, m_crosshair.y(), width(), 1)
                                         : QRect(m_crosshair.x(), 0, 1, height());
}

void PictureSurface::setCrosshairColour(const QColor &colour) {
    if (colour == m_crosshairColour) {
        return;
    }
    m_crosshairColour = colour;
    if (m_crosshairShown) {
        update(crosshairStrip(Qt::Horizontal));
        update(crosshairStrip(Qt::Vertical));
    }
    emit crosshairColourChanged(colour);
}

void PictureSurface::setPicture(QImage picture) {
    // The 32-bit layouts are painted straight from the picture, a strip at a time. Any other
    // layout is converted once here rather than on every repaint; the result replaces the
    // original, so the picture is still held only once.
    if (picture.isNull()) {
        setDocument(nullptr);
        return;
    }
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
    setDocument(std::make_shared<picture::RasterDocument>(std::move(picture)));
}

void PictureSurface::setDocument(picture::PictureDocumentPtr document) {
    if (document && document->image().isNull()) {
        document.reset();
    }
    m_document = std::move(document);
    if (m_document && m_document->isVector()) {
        // Zooming it draws a scaled stand-in first, which Qt spreads over its thread pool.
        picture::makePaintThreadsReady();
    }
    m_tiles.clear();
    dropReducedCopy();
    m_bytesHeldBeside = 0;
    m_released = false;
    m_releasedView = QPixmap();
    m_zoom = 1.0;
    takeZoomedSize();
    update();
    emit documentChanged();
}

void PictureSurface::releasePicture() {
    if (!m_document) {
        return;
    }
    const QRect seen = visibleRegion().boundingRect();
    m_releasedView = seen.isEmpty() ? QPixmap() : grab(seen);
    m_releasedViewAt = seen.topLeft();
    m_releasedSize = m_document->size();
    // A copy being made holds the picture too; it lets go before the newer one decodes.
    m_copier.cancelAndWait();
    m_document.reset();
    m_tiles.clear();
    dropReducedCopy();
    m_released = true;
    m_samePictureAgain = true;
    emit documentChanged();
    m_samePictureAgain = false;
}

void PictureSurface::restorePicture(picture::PictureDocumentPtr document) {
    if (!document || document->image().isNull()) {
        return;
    }
    m_document = std::move(document);
    m_released = false;
    m_releasedView = QPixmap();
    takeZoomedSize();
    update();
    m_samePictureAgain = true;
    emit documentChanged();
    m_samePictureAgain = false;
}

qint64 PictureSurface::heldBytes() const {
    if (!m_document) {
        return 0;
    }
    return m_document->image().sizeInBytes() + m_bytesHeldBeside + m_reduced.sizeInBytes() +
           picture::reducedCopyBytes(m_document->size(), m_pendingLevel);
}

QSize PictureSurface::pictureSize() const {
    if (m_document) {
        return m_document->size();
    }
    return m_released ? m_releasedSize : QSize();
}

const QImage &PictureSurface::picture() const {
    static const QImage none;
    return m_document ? m_document->image() : none;
}

void PictureSurface::setZoom(double zoom) {
    if (zoom <= 0 || zoom == m_zoom) {
        return;
    }
    m_zoom = zoom;
    takeZoomedSize();
    update();
}

void PictureSurface::takeZoomedSize() {
    if (m_document) {
        const QSize size = m_document->size();
        resize(zoomedLength(size.width(), m_zoom), zoomedLength(size.height(), m_zoom));
    }
}

QPointF PictureSurface::twipsAt(const QPointF &surfacePoint) const {
    const qreal ratio = devicePixelRatioF();
    const auto axis = [&](qreal pixels) {
        return picture::pixelsToTwips(std::floor(pixels * ratio) / ratio / m_zoom);
    };
    return {axis(surfacePoint.x()), axis(surfacePoint.y())};
}

QPointF PictureSurface::surfacePoint(const QPointF &twips) const {
    return twips / picture::kTwipsPerPixel * m_zoom;
}

int PictureSurface::surfacePixel(double twips) const {
    return static_cast<int>(std::floor(twips / picture::kTwipsPerPixel * m_zoom + kWholePixel));
}

const QImage &PictureSurface::reducedPicture(double scale, int &level) {
    const QImage &image = m_document->image();
    const int wanted = picture::affordableReductionLevel(image.size(), scale,
                                                         image.sizeInBytes() + m_bytesHeldBeside);
    if (wanted != m_reducedLevel && wanted != m_pendingLevel) {
        // The copy that served the last zoom goes before the next one is made, so two are never
        // held at once.
        dropReducedCopy();
        if (wanted != 0) {
            startReducedCopy(wanted);
        }
    }
    level = m_reducedLevel;
    return m_reducedLevel == 0 ? image : m_reduced;
}

void PictureSurface::startReducedCopy(int level) {
    // One pass over the whole picture: for the largest, a fraction of a second the window does
    // not wait for. The task holds the picture's pixels (shared), not the document.
    m_pendingLevel = level;
    m_copier.start([image = m_document->image(), level](const std::atomic_bool &stop) {
        return ReducedCopy{picture::reducedCopy(image, level, &stop), level};
    });
}

void PictureSurface::dropReducedCopy() {
    m_copier.cancel();
    m_pendingLevel = 0;
    m_reduced = QImage();
    m_reducedLevel = 0;
}

void PictureSurface::setMarkers(std::vector<QPointF> twips, const QColor &colour) {
    if (twips == m_markers && colour == m_markerColour) {
        return;
    }
    m_markers = std::move(twips);
    m_markerColour = colour;
    update();
}

void PictureSurface::addMarker(QPointF twips) {
    m_markers.push_back(twips);
    update(markerExtent(twips));
}

namespace {
// A marker's arms run from 2 to 5 pixels out from the picture pixel under its centre: a cross
// with its middle open, leaving that pixel to be seen at any zoom.
constexpr int kMarkerGap = 2;
constexpr int kMarkerReach = 5;
} // namespace

QRect PictureSurface::markedPixel(QPointF twips) const {
    const QPoint centre(surfacePixel(twips.x()), surfacePixel(twips.y()));
    if (m_zoom <= 1.0) {
        return {centre, QSize(1, 1)};
    }
    const double left = std::floor(twips.x() / picture::kTwipsPerPixel) * picture::kTwipsPerPixel;
    const double top = std::floor(twips.y() / picture::kTwipsPerPixel) * picture::kTwipsPerPixel;
    return {QPoint(surfacePixel(left), surfacePixel(top)),
            QPoint(surfacePixel(left + picture::kTwipsPerPixel) - 1,
                   surfacePixel(top + picture::kTwipsPerPixel) - 1)};
}

QRect PictureSurface::markerExtent(QPointF twips) const {
    return markedPixel(twips).adjusted(-kMarkerReach, -kMarkerReach, kMarkerReach, kMarkerReach);
}

void PictureSurface::paintMarkers(QPainter &painter, const QRect &exposed) const {
    constexpr int kGap = kMarkerGap;
    constexpr int kReach = kMarkerReach;
    for (const QPointF &at : m_markers) {
        if (!markerExtent(at).intersects(exposed)) {
            continue;
        }
        const QPoint centre(surfacePixel(at.x()), surfacePixel(at.y()));
        const QRect pixel = markedPixel(at);
        const int arm = kReach - kGap + 1;
        painter.fillRect(QRect(pixel.left() - kReach, centre.y(), arm, 1), m_markerColour);
        painter.fillRect(QRect(pixel.right() + kGap, centre.y(), arm, 1), m_markerColour);
        painter.fillRect(QRect(centre.x(), pixel.top() - kReach, 1, arm), m_markerColour);
        painter.fillRect(QRect(centre.x(), pixel.bottom() + kGap, 1, arm), m_markerColour);
    }
}

void PictureSurface::paintEvent(QPaintEvent *event) {
    QPainter painter(this);
    // A crosshair move exposes four thin strips; their bounding rectangle would be most of the
    // surface, so each is painted on its own. The region cuts a vertical strip into pieces
    // where it crosses a horizontal one; pieces of one column that touch or are one row apart
    // are painted as one (the row between them is exposed too), so a strip costs one drawing.
    std::array<QRect, 8> areas;
    std::size_t count = 0;
    for (const QRect &exposed : event->region()) {
        const auto joins = [&exposed](const QRect &area) {
            return area.left() == exposed.left() && area.right() == exposed.right() &&
                   exposed.top() <= area.bottom() + 2;
        };
        const auto found = std::find_if(areas.begin(), areas.begin() + count, joins);
        if (found != areas.begin() + count) {
            *found |= exposed;
            continue;
        }
        if (count == areas.size()) {
            for (const QRect &area : areas) {
                paintArea(painter, area);
            }
            count = 0;
        }
        areas[count++] = exposed;
    }
    for (std::size_t i = 0; i < count; ++i) {
        paintArea(painter, areas[i]);
    }
}

void PictureSurface::paintArea(QPainter &painter, const QRect &exposed) {
    // Held to the one area: the paint's own clip is the whole exposed region, and a clip of
    // many rectangles sends even a one-pixel column down the raster engine's span-by-span path
    // (spread over its thread pool) where one rectangle is a plain blit or fill.
    painter.setClipRect(exposed);
    // The place a line has moved to shows the line alone: the picture under it is not drawn.
    if (m_crosshairShown && (crosshairStrip(Qt::Horizontal).contains(exposed) ||
                             crosshairStrip(Qt::Vertical).contains(exposed))) {
        painter.fillRect(exposed, m_crosshairColour);
        return;
    }
    if (m_released) {
        painter.fillRect(exposed, palette().color(QPalette::Button));
        painter.drawPixmap(m_releasedViewAt, m_releasedView);
        return;
    }
    const QRect pictureArea = m_document ? rect() : QRect();
    const QRect covered = exposed.intersected(pictureArea);
    if (covered != exposed) {
        painter.fillRect(exposed, palette().color(QPalette::Button));
    }
    if (!covered.isEmpty()) {
        paintPicture(painter, covered);
        if (!m_pictureShownLogged) {
            m_pictureShownLogged = true;
            logPictureShown();
        }
        // A zoomed picture is drawn under a clip of what it covers; markers and lines take the
        // whole area again. Each clip set costs an allocation, so only where it differs.
        if (covered != exposed) {
            painter.setClipRect(exposed);
        }
    }
    if (!m_markers.empty()) {
        paintMarkers(painter, exposed);
    }
    if (m_crosshairShown) {
        // A strip of a move crosses the other line at most once: most of these are empty,
        // and an empty fill still costs the painter's set-up.
        for (const Qt::Orientation line : {Qt::Horizontal, Qt::Vertical}) {
            const QRect drawn = crosshairStrip(line).intersected(exposed);
            if (!drawn.isEmpty()) {
                painter.fillRect(drawn, m_crosshairColour);
            }
        }
    }
}

void PictureSurface::paintPicture(QPainter &painter, const QRect &covered) {
    const qreal ratio = devicePixelRatioF();
    const QImage &image = m_document->image();
    // A see-through picture is drawn over the background, not over what was painted there
    // before (a crosshair line that moved on would leave its dots behind).
    if (image.hasAlphaChannel()) {
        painter.fillRect(covered, palette().color(QPalette::Button));
    }
    if (m_zoom == 1.0) {
        // At a whole device pixel ratio each picture pixel becomes a block of device pixels,
        // so its edges stay hard; only an uneven ratio, where blocks would differ in size,
        // is filtered.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, ratio != std::floor(ratio));
        painter.drawImage(covered.topLeft(), image, covered);
    } else if (m_document->isVector()) {
        painter.setClipRect(covered);
        const QSizeF size(image.size());
        m_tiles.draw(painter, QRectF(QPointF(0, 0), size * m_zoom), QRectF(QPointF(0, 0), size),
                     m_document);
    } else if (m_zoom > 1.0) {
        // Whole picture pixels around what is exposed, so each is drawn as one square.
        const QRect source =
            QRect(QPoint(static_cast<int>(std::floor(covered.left() / m_zoom)),
                         static_cast<int>(std::floor(covered.top() / m_zoom))),
                  QPoint(static_cast<int>(std::floor((covered.right() + 1) / m_zoom)),
                         static_cast<int>(std::floor((covered.bottom() + 1) / m_zoom))))
                .intersected(image.rect());
        const QRectF target(source.left() * m_zoom, source.top() * m_zoom, source.width() * m_zoom,
                            source.height() * m_zoom);
        painter.setClipRect(covered);
        m_document->draw(painter, target, source);
    } else {
        // Drawn smoothly from a picture at most twice as large as what is drawn, only where
        // exposed: never the whole picture scaled at each zoom.
        int level = 0;
        const QImage &source = reducedPicture(m_zoom * ratio, level);
        const double perSurfacePixel = std::ldexp(1.0, -level) / m_zoom;
        const QRectF drawn(covered);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.drawImage(
            drawn, source,
            QRectF(drawn.topLeft() * perSurfacePixel, drawn.size() * perSurfacePixel));
    }
}

void PictureSurface::mouseMoveEvent(QMouseEvent *event) {
    emit mouseMoved(event->buttons(), event->modifiers(), twipsAt(exactPosition(*event)));
}

void PictureSurface::mousePressEvent(QMouseEvent *event) {
    emit mousePressed(event->button(), event->modifiers(), twipsAt(exactPosition(*event)));
}

// The second press of a double click is no press of its own: a double click on a point
// collects that point once.
void PictureSurface::mouseDoubleClickEvent(QMouseEvent *event) {
    event->accept();
}

void PictureSurface::keyPressEvent(QKeyEvent *event) {
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    double step = picture::kTwipsPerPixel;
    if (modifiers.testFlag(Qt::ControlModifier)) {
        step = 1;
    } else if (modifiers.testFlag(Qt::ShiftModifier)) {
        step = 10 * picture::kTwipsPerPixel;
    }
    switch (event->key()) {
    case Qt::Key_Left:
        emit readingStepped(QPointF(-step, 0));
        break;
    case Qt::Key_Right:
        emit readingStepped(QPointF(step, 0));
        break;
    case Qt::Key_Up:
        emit readingStepped(QPointF(0, -step));
        break;
    case Qt::Key_Down:
        emit readingStepped(QPointF(0, step));
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        emit readingClicked();
        break;
    case Qt::Key_S:
        if (modifiers != Qt::NoModifier) {
            QWidget::keyPressEvent(event);
            return;
        }
        emit snapRequested();
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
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

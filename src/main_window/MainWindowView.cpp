// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's 表示 side: the crosshair, the zoom, the loupe and the scrolled viewport.
#include "dialogs/LoupeWindow.h"
#include "dialogs/ToolWindowPlaces.h"
#include "main_window/MainToolbar.h"
#include "main_window/MainWindow.h"
#include "main_window/PictureSurface.h"
#include "main_window/PointMarkers.h"
#include "main_window/StatusPanels.h"
#include "main_window/ViewportFrame.h"
#include "main_window/ViewportLayout.h"
#include "main_window/ZoomLevels.h"
#include "model/Workspace.h"
#include "picture/Twips.h"

#include <QAction>
#include <QFrame>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <optional>

namespace mainwindow {

namespace {

void place(QWidget *widget, const TwipsRect &r) {
    // A size the window system would refuse is skipped and the rest of the layout goes on.
    if (r.width < 0 || r.height < 0) {
        return;
    }
    widget->setGeometry(picture::twipsRect(r.left, r.top, r.width, r.height));
}

double widthTwips(const QWidget *w) {
    return picture::pixelsToTwips(w->width());
}
double heightTwips(const QWidget *w) {
    return picture::pixelsToTwips(w->height());
}

// One notch of a mouse wheel, in eighths of a degree.
constexpr int kWheelNotch = 120;

// Moves bar by delta, within its range.
void scrollBy(QScrollBar *bar, double delta) {
    // Bar values are twips. Clamping comes before rounding, and as both limits are whole numbers
    // the rounded value cannot leave the range.
    const double value =
        std::clamp(bar->value() + delta, double(bar->minimum()), double(bar->maximum()));
    bar->setValue(roundHalfEven(value));
}

} // namespace

void MainWindow::toggleCrosshair(bool on) {
    m_surface->setCrosshairShown(on);
}

void MainWindow::layoutViewport() {
    if (m_surface == nullptr) {
        return;
    }
    ViewportInput in;
    in.minimised = isMinimized();
    in.clientWidth = widthTwips(m_client);
    in.clientHeight = heightTwips(m_client);
    in.toolbarHeight = heightTwips(m_toolBar);
    in.statusTop = picture::pixelsToTwips(m_statusBar->y());
    in.statusHeight = heightTwips(m_statusBar);
    in.pictureWidth = widthTwips(m_surface);
    in.pictureHeight = heightTwips(m_surface);
    in.containerBorder = picture::pixelsToTwips(m_viewportFrame->frameWidth());
    in.vScrollWidth = ScrollBarTwips;
    in.hScrollHeight = ScrollBarTwips;
    const std::optional<ViewportLayout> layout = computeViewportLayout(in);
    if (!layout) {
        return;
    }

    place(m_viewportFrame, layout->container);
    m_surface->move(0, 0);
    m_verticalBar->setVisible(layout->vertical.visible);
    m_horizontalBar->setVisible(layout->horizontal.visible);

    // A click on a bar's track moves one view: the large step is what the container shows.
    const double frame = 2 * in.containerBorder;
    const auto applyBar = [](QScrollBar *bar, const ScrollBarLayout &l, double view) {
        place(bar, l.geometry);
        bar->setValue(0);
        if (l.smallStep) {
            bar->setSingleStep(*l.smallStep);
        }
        bar->setMaximum(l.maximum);
        bar->setPageStep(std::max(1, roundHalfEven(view)));
    };
    applyBar(m_horizontalBar, layout->horizontal, layout->container.width - frame);
    applyBar(m_verticalBar, layout->vertical, layout->container.height - frame);
}

void MainWindow::scrollHorizontally(int value) {
    m_surface->move(-picture::twipsToPixels(value), m_surface->y());
}

void MainWindow::scrollVertically(int value) {
    m_surface->move(m_surface->x(), -picture::twipsToPixels(value));
}

void MainWindow::connectView() {
    // The view's keys work from every window of the program (a click in the point list or the
    // calibration dialog leaves the focus there); a text field that takes the key, S typed in
    // a value field or the list, keeps it, since it claims the key before any shortcut.
    for (QAction *action : {m_menus.zoomInAction, m_menus.zoomOutAction, m_menus.actualSizeAction,
                            m_menus.fitAction, m_menus.loupeAction}) {
        action->setShortcutContext(Qt::ApplicationShortcut);
    }
    auto *snapKey = new QShortcut(QKeySequence(Qt::Key_S), this);
    snapKey->setObjectName(QStringLiteral("snapShortcut"));
    snapKey->setContext(Qt::ApplicationShortcut);
    connect(snapKey, &QShortcut::activated, this, &MainWindow::snapReading);
    connect(m_menus.zoomInAction, &QAction::triggered, this, &MainWindow::zoomIn);
    connect(m_menus.zoomOutAction, &QAction::triggered, this, &MainWindow::zoomOut);
    connect(m_menus.actualSizeAction, &QAction::triggered, this, &MainWindow::zoomToActualSize);
    connect(m_menus.fitAction, &QAction::triggered, this, &MainWindow::zoomToFit);
    connect(m_menus.loupeAction, &QAction::toggled, this, &MainWindow::toggleLoupe);
    connect(m_surface, &PictureSurface::readingStepped, this, &MainWindow::stepReading);
    connect(m_surface, &PictureSurface::readingClicked, this, &MainWindow::clickReading);
    connect(m_surface, &PictureSurface::snapRequested, this, &MainWindow::snapReading);
    connect(m_menus.deleteLastPointAction, &QAction::triggered, this, &MainWindow::deleteLastPoint);
    m_toolPlaces = new dialogs::ToolWindowPlaces(*this);
    m_pointMarkers = new PointMarkers(m_workspace, *m_surface, *m_menus.pointMarkersAction, this);
    m_pointMarkers->setColour(m_surface->crosshairColour());
    connect(m_surface, &PictureSurface::crosshairColourChanged, this, [this](const QColor &colour) {
        m_pointMarkers->setColour(colour);
        if (m_loupe) {
            m_loupe->setLineColour(colour);
        }
    });
    connect(m_surface, &PictureSurface::documentChanged, this, [this] {
        if (m_loupe) {
            m_loupe->setDocument(m_surface->document());
        }
        // Let go of while a newer picture decodes, or back after that failed: the same picture.
        if (m_surface->samePictureAgain()) {
            return;
        }
        // A new picture opens at 100 %.
        m_wheelZoomAngle = 0;
        showZoom();
        // The calibration and the points stay when a picture replaces another, as they always
        // have; the markers of the old chart's points then lie on the new one, so it is said.
        const bool replaced = m_showingPicture && m_surface->document() != nullptr;
        m_showingPicture = m_surface->document() != nullptr;
        if (replaced && (m_workspace.isCalibrated() || m_workspace.holdsPoints())) {
            constexpr int kKeptNoteMilliseconds = 4000;
            m_statusBar->showNote(StatusNote::SettingsKept,
                                  QStringLiteral("座標設定と点を引き継いでいます"),
                                  kKeptNoteMilliseconds);
        }
    });
}

void MainWindow::zoomIn() {
    // The anchor is the middle of the viewport, so the picture point seen there stays there, as
    // far as the scroll range allows.
    zoomAbout(steppedZoom(m_surface->zoom(), 1), QRectF(m_viewport->rect()).center());
}

void MainWindow::zoomOut() {
    zoomAbout(steppedZoom(m_surface->zoom(), -1), QRectF(m_viewport->rect()).center());
}

void MainWindow::zoomToActualSize() {
    zoomAbout(1.0, QRectF(m_viewport->rect()).center());
}

void MainWindow::zoomToFit() {
    if (!m_surface->document()) {
        return;
    }
    // The room the container has with neither bar shown.
    const int frame = 2 * m_viewportFrame->frameWidth();
    const QSizeF room(m_client->width() - frame,
                      m_client->height() - m_toolBar->height() - m_statusBar->height() - frame);
    zoomAbout(fittingZoom(QSizeF(m_surface->document()->size()), room),
              QRectF(m_viewport->rect()).center());
}

void MainWindow::zoomAbout(double zoom, QPointF anchor) {
    if (!m_surface->document()) {
        return;
    }
    // No larger than a widget can be: beyond that its size, and every position on it, would
    // be cut short.
    const QSize size = m_surface->document()->size();
    const double largest = QWIDGETSIZE_MAX / double(std::max(size.width(), size.height()));
    zoom = std::clamp(std::min(zoom, largest), kMinimumZoom, kMaximumZoom);
    const double old = m_surface->zoom();
    if (zoom == old) {
        return;
    }
    const QPointF onPicture = (anchor - QPointF(m_surface->pos())) / old;
    m_surface->setZoom(zoom);
    layoutViewport();
    // The layout has scrolled back to the corner; scroll to where the anchor's point lies.
    const QPointF offset = onPicture * zoom - anchor;
    scrollBy(m_horizontalBar, picture::pixelsToTwips(offset.x()));
    scrollBy(m_verticalBar, picture::pixelsToTwips(offset.y()));
    placeCrosshair();
    showZoom();
}

namespace {
// A snap's note is taken away after a few seconds too: a keyboard user may not move the
// pointer for a while.
constexpr int kSnapNoteMilliseconds = 3000;
} // namespace

void MainWindow::showSnapNote() {
    m_statusBar->showNote(StatusNote::NothingToSnap, QStringLiteral("近くに吸着先がありません"),
                          kSnapNoteMilliseconds);
}

QString MainWindow::snapWaitsText() {
    return QStringLiteral("ピクチャの読み込みが終わるまで吸着できません");
}

void MainWindow::showSnapWaitsNote() {
    m_statusBar->showNote(StatusNote::NothingToSnap, snapWaitsText(), kSnapNoteMilliseconds);
}

void MainWindow::clearSnapNote() {
    m_statusBar->endNote(StatusNote::NothingToSnap);
}

void MainWindow::showZoom() {
    clearSnapNote();
    const double zoom = m_surface->zoom();
    m_statusBar->setPanelText(StatusPanel::Status,
                              zoom == 1.0 ? StatusPanels::restingStatusText() : zoomText(zoom));
}

void MainWindow::placeCrosshair() {
    if (m_menus.crosshairAction->isChecked()) {
        m_surface->placeCrosshair(
            QPoint(m_surface->surfacePixel(m_reading.x()), m_surface->surfacePixel(m_reading.y())));
    }
}

void MainWindow::showReading() {
    // A few pixels from the edge, so the crosshair is seen beside its position.
    constexpr double kMargin = 8;
    const QPointF at = m_surface->surfacePoint(m_reading) + QPointF(m_surface->pos());
    const QSizeF view = m_viewport->size();
    const auto overshoot = [&](double position, double length) {
        const double margin = std::min(kMargin, length / 2);
        if (position < margin) {
            return position - margin;
        }
        if (position > length - margin) {
            return position - (length - margin);
        }
        return 0.0;
    };
    scrollBy(m_horizontalBar, picture::pixelsToTwips(overshoot(at.x(), view.width())));
    scrollBy(m_verticalBar, picture::pixelsToTwips(overshoot(at.y(), view.height())));
}

bool MainWindow::turnWheel(QWheelEvent *event, QPointF at) {
    event->accept();
    if (event->modifiers().testFlag(Qt::ControlModifier)) {
        m_wheelZoomAngle += event->angleDelta().y();
        const int notches = m_wheelZoomAngle / kWheelNotch;
        m_wheelZoomAngle -= notches * kWheelNotch;
        if (notches != 0) {
            zoomAbout(steppedZoom(m_surface->zoom(), notches), at);
        }
        return true;
    }
    // Wheel up shows what is above; a touchpad's pixel deltas move the picture with the
    // fingers, a wheel's notches by the small step.
    QPointF delta;
    if (!event->pixelDelta().isNull()) {
        delta = -picture::pixelsToTwips(1) * QPointF(event->pixelDelta());
    } else {
        const QPointF notches = QPointF(event->angleDelta()) / kWheelNotch;
        delta = {-notches.x() * m_horizontalBar->singleStep(),
                 -notches.y() * m_verticalBar->singleStep()};
    }
    if (event->modifiers().testFlag(Qt::ShiftModifier) && delta.x() == 0) {
        const double sideways =
            event->pixelDelta().isNull()
                ? -event->angleDelta().y() / double(kWheelNotch) * m_horizontalBar->singleStep()
                : delta.y();
        delta = {sideways, 0};
    }
    if (m_horizontalBar->isVisible()) {
        scrollBy(m_horizontalBar, delta.x());
    }
    if (m_verticalBar->isVisible()) {
        scrollBy(m_verticalBar, delta.y());
    }
    return true;
}

void MainWindow::toggleLoupe(bool on) {
    if (!on) {
        if (m_loupe) {
            m_loupe->hide();
        }
        return;
    }
    if (!m_loupe) {
        m_loupe = new dialogs::LoupeWindow(this);
        m_loupe->addAction(m_menus.loupeAction);
        connect(m_loupe, &dialogs::LoupeWindow::hidden, this,
                [this] { m_menus.loupeAction->setChecked(false); });
    }
    m_loupe->setDocument(m_surface->document());
    m_loupe->setLineColour(m_surface->crosshairColour());
    m_loupe->showAt(m_reading, m_statusBar->panelText(StatusPanel::Readout));
    if (!m_loupe->isVisible()) {
        m_toolPlaces->place(*m_loupe);
    }
    m_loupe->show();
}

} // namespace mainwindow

// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's 表示 side: the crosshair and the scrolled viewport.
#include "main_window/CrosshairLine.h"
#include "main_window/MainToolbar.h"
#include "main_window/MainWindow.h"
#include "main_window/PictureSurface.h"
#include "main_window/StatusPanels.h"
#include "main_window/ViewportLayout.h"
#include "platform/Twips.h"

#include <QFrame>
#include <QScrollBar>

namespace mainwindow {

namespace {

void place(QWidget *widget, const TwipsRect &r) {
    // A size the window system would refuse is skipped and the rest of the layout goes on.
    if (r.width < 0 || r.height < 0) {
        return;
    }
    widget->setGeometry(platform::twipsRect(r.left, r.top, r.width, r.height));
}

double widthTwips(const QWidget *w) {
    return platform::pixelsToTwips(w->width());
}
double heightTwips(const QWidget *w) {
    return platform::pixelsToTwips(w->height());
}

} // namespace

void MainWindow::toggleCrosshair(bool on) {
    m_horizontalLine->setVisible(on);
    m_verticalLine->setVisible(on);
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
    in.statusTop = platform::pixelsToTwips(m_statusBar->y());
    in.statusHeight = heightTwips(m_statusBar);
    in.pictureWidth = widthTwips(m_surface);
    in.pictureHeight = heightTwips(m_surface);
    in.containerBorder = platform::pixelsToTwips(m_viewportFrame->frameWidth());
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

    const auto applyBar = [](QScrollBar *bar, const ScrollBarLayout &l) {
        place(bar, l.geometry);
        bar->setValue(0);
        if (l.smallStep) {
            bar->setSingleStep(*l.smallStep);
        }
        bar->setMaximum(l.maximum);
    };
    applyBar(m_horizontalBar, layout->horizontal);
    applyBar(m_verticalBar, layout->vertical);
}

void MainWindow::scrollHorizontally(int value) {
    m_surface->move(-platform::twipsToPixels(value), m_surface->y());
}

void MainWindow::scrollVertically(int value) {
    m_surface->move(m_surface->x(), -platform::twipsToPixels(value));
}

} // namespace mainwindow

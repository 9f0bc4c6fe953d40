// SPDX-License-Identifier: GPL-3.0-or-later
// What the zoom, scrolling and loupe suites share: the pointer and the wheel as the window
// system delivers them, the view's parts found by name, and the readout with decimals.
#pragma once

#include "MainWindowFixture.h"
#include "main_window/PictureSurface.h"

#include <QLabel>
#include <QWheelEvent>
#include <QWindow>

namespace testing {

inline QString readout(const StartedMainWindow &window) {
    return window.child<QLabel>(u"readoutPanel"_qs)->text();
}

inline QString statusText(const StartedMainWindow &window) {
    return window.child<QLabel>(u"statusPanel"_qs)->text();
}

inline QWidget *viewport(const StartedMainWindow &window) {
    return window.widget(u"pictureViewport"_qs);
}

inline mainwindow::PictureSurface *pictureSurface(const StartedMainWindow &window) {
    return window.child<mainwindow::PictureSurface>(u"pictureSurface"_qs);
}

// The readout with this many decimals on both axes, so fractions of a twip show.
inline void showDecimals(StartedMainWindow &window, int decimals) {
    window.workspace().setLiveFormat(model::Axis::X, {decimals, false});
    window.workspace().setLiveFormat(model::Axis::Y, {decimals, false});
}

// Moves the pointer to point of widget. Qt drops a move to where the pointer already is, and a
// window of an earlier test may have left it there, so it comes from a neighbouring pixel.
inline void movePointer(QWidget *widget, const QPoint &point) {
    QTest::mouseMove(widget, point + QPoint(1, 1));
    QTest::mouseMove(widget, point);
}

// A wheel turn over point of widget, delivered to its window as the window system does, so it
// reaches whatever widget is under the point there. angle: eighths of a degree (120 a notch).
inline void turnWheel(QWidget *widget, const QPoint &point, const QPoint &angle,
                      Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                      const QPoint &pixels = QPoint()) {
    QWidget *top = widget->window();
    const QPointF inWindow = widget->mapTo(top, point);
    const QPointF global = top->mapToGlobal(inWindow.toPoint());
    QWheelEvent wheel(inWindow, global, pixels, angle, Qt::NoButton, modifiers, Qt::NoScrollPhase,
                      false);
    QCoreApplication::sendEvent(top->windowHandle(), &wheel);
}

// Zooms in (steps > 0) or out by the menu, then scrolls back to the picture's top-left corner.
inline void zoomSteps(const StartedMainWindow &window, int steps) {
    QAction *action = window.action(steps > 0 ? u"zoomInAction"_qs : u"zoomOutAction"_qs);
    for (int i = 0; i < std::abs(steps); ++i) {
        action->trigger();
    }
    window.hScroll()->setValue(0);
    window.vScroll()->setValue(0);
}

} // namespace testing

// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/ToolWindowPlaces.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace dialogs {

namespace {

constexpr int kGap = 8; // pixels between the main window's frame and a tool window's

QMargins marginsOf(const QWidget &window) {
    const QRect frame = window.frameGeometry();
    const QRect client = window.geometry();
    return {client.left() - frame.left(), client.top() - frame.top(),
            frame.right() - client.right(), frame.bottom() - client.bottom()};
}

// Slides rect along one side from its start until it is clear of taken; empty when it runs
// out of area first.
QRect clearAlong(QRect rect, const QRect &area, const QList<QRect> &taken, bool vertical) {
    for (;;) {
        if (!area.contains(rect)) {
            return QRect();
        }
        const auto hit = std::find_if(taken.cbegin(), taken.cend(), [&rect](const QRect &other) {
            return rect.intersects(other);
        });
        if (hit == taken.cend()) {
            return rect;
        }
        if (vertical) {
            rect.moveTop(hit->bottom() + 1 + kGap);
        } else {
            rect.moveLeft(hit->right() + 1 + kGap);
        }
    }
}

} // namespace

ToolWindowPlaces::ToolWindowPlaces(QWidget &main) : QObject(&main), m_main(main) {}

QRect ToolWindowPlaces::insideRect(QRect frame, const QRect &area) {
    frame.moveLeft(std::max(area.left(), std::min(frame.left(), area.right() + 1 - frame.width())));
    frame.moveTop(std::max(area.top(), std::min(frame.top(), area.bottom() + 1 - frame.height())));
    return frame;
}

QRect ToolWindowPlaces::besideRect(const QRect &mainFrame, const QSize &frameSize,
                                   const QRect &area, const QList<QRect> &taken) {
    const int top = std::max(area.top(), mainFrame.top());
    const int left = std::max(area.left(), mainFrame.left());
    const QRect candidates[] = {
        QRect(QPoint(mainFrame.right() + 1 + kGap, top), frameSize),
        QRect(QPoint(mainFrame.left() - kGap - frameSize.width(), top), frameSize),
        QRect(QPoint(left, mainFrame.bottom() + 1 + kGap), frameSize),
        QRect(QPoint(left, mainFrame.top() - kGap - frameSize.height()), frameSize),
    };
    for (int side = 0; side < 4; ++side) {
        const QRect clear = clearAlong(candidates[side], area, taken, side < 2);
        if (!clear.isNull()) {
            return clear;
        }
    }
    // No side has room: over the main window's right edge, but whole on the screen.
    return insideRect(candidates[0], area);
}

QMargins ToolWindowPlaces::frameMargins(const QWidget &window) const {
    const QMargins own = marginsOf(window);
    // Before its first showing a window has no frame yet; the window manager will give it the
    // main window's.
    return own.isNull() ? marginsOf(m_main) : own;
}

void ToolWindowPlaces::place(QWidget &window) {
    const QString name = window.objectName();
    if (!m_windows.value(name)) {
        window.installEventFilter(this);
    }
    m_windows.insert(name, &window);
    const QScreen *screen = m_main.screen() ? m_main.screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return;
    }
    const QRect area = screen->availableGeometry();
    const QMargins margins = frameMargins(window);
    const QSize frameSize = window.size().grownBy(margins);
    QRect frame;
    if (const auto left = m_left.constFind(name); left != m_left.constEnd()) {
        // The user's own place, even partly off the screen, as long as the title bar can
        // still be reached to drag it back (the screens may have changed since).
        frame = QRect(*left - QPoint(margins.left(), margins.top()), frameSize);
        constexpr int kGrip = 48;
        const QRect titleBar(frame.left(), frame.top(), frame.width(), std::max(margins.top(), 1));
        if (frame.top() < area.top() || (titleBar & area).width() < kGrip ||
            (titleBar & area).height() < titleBar.height()) {
            frame = insideRect(frame, area);
        }
    } else {
        QList<QRect> taken;
        for (const QPointer<QWidget> &other : std::as_const(m_windows)) {
            if (other && other != &window && other->isVisible()) {
                taken << other->frameGeometry();
            }
        }
        frame = besideRect(m_main.frameGeometry(), frameSize, area, taken);
    }
    // The client's place, so that the title bar the window manager adds stays on the screen.
    const QPoint client = frame.topLeft() + QPoint(margins.left(), margins.top());
    m_placed.insert(name, client);
    window.setGeometry(QRect(client, window.size()));
}

bool ToolWindowPlaces::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::Hide) {
        auto *window = qobject_cast<QWidget *>(watched);
        // Away from where it was placed when it went: the user moved it there, and it opens
        // there again. One never moved opens beside the main window, wherever that is then.
        if (window != nullptr && window->isWindow()) {
            const QString name = window->objectName();
            const QPoint at = window->geometry().topLeft();
            if (at != m_placed.value(name, at)) {
                m_left.insert(name, at);
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace dialogs

// SPDX-License-Identifier: GPL-3.0-or-later
// Where the tool windows (calibration, display format, point list, loupe) open: beside the main
// window where the screen has room for the whole window with its frame, never over the chart
// when it can be helped, fully on the screen (title bar included, so it can be dragged), and,
// once the user has moved one, where it was left, for the rest of the run (brought back on the
// screen only when its title bar could no longer be reached).
#pragma once

#include <QHash>
#include <QMargins>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>

class QWidget;

namespace dialogs {

class ToolWindowPlaces final : public QObject {
    Q_OBJECT
public:
    // Places windows around main, which it watches for its frame; lives as long as main.
    explicit ToolWindowPlaces(QWidget &main);

    // Moves window (not yet shown, or hidden) to its place; a window is known by its object
    // name, so a dialog made afresh each time keeps the place of the one before.
    void place(QWidget &window);

    // The frame rectangle window would take beside main on area, avoiding taken (frames of
    // the open tool windows); the first of right, left, below and above where it fits
    // whole, else the nearest place fully inside area. Frame rectangles in screen pixels.
    static QRect besideRect(const QRect &mainFrame, const QSize &frameSize, const QRect &area,
                            const QList<QRect> &taken);
    // frame moved just enough to lie fully inside area (its top-left corner first, when it is
    // larger than area).
    static QRect insideRect(QRect frame, const QRect &area);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The frame around a window's client area: its own once known, else the main window's.
    QMargins frameMargins(const QWidget &window) const;

    QWidget &m_main;
    QHash<QString, QPoint> m_placed;             // client top-left each was given last
    QHash<QString, QPoint> m_left;               // client top-left where the user left each
    QHash<QString, QPointer<QWidget>> m_windows; // the windows placed, by name
};

} // namespace dialogs

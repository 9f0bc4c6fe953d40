// SPDX-License-Identifier: GPL-3.0-or-later
// The zoom levels of the picture view, from 1/16 to 32 times in steps of the square root of two,
// and the level that fits a picture into a view. Pure functions, so every case is checked
// without a window.
#pragma once

#include <QSizeF>
#include <QString>

namespace mainwindow {

inline constexpr double kMinimumZoom = 1.0 / 16.0;
inline constexpr double kMaximumZoom = 32.0;

// The next level above zoom (the next below for a negative steps), any number of steps away;
// a zoom between two levels (a fitted one) moves to its neighbour in that direction. Stays
// within the levels.
double steppedZoom(double zoom, int steps);

// The largest zoom at which picture fits into view, keeping its aspect, within the levels'
// range. 1 for an empty picture or view.
double fittingZoom(const QSizeF &picture, const QSizeF &view);

// How the level is shown to the user, e.g. "400%", "6.25%", "141%".
QString zoomText(double zoom);

} // namespace mainwindow

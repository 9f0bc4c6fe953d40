// SPDX-License-Identifier: GPL-3.0-or-later
#include "main_window/ZoomLevels.h"

#include <algorithm>
#include <cmath>

namespace mainwindow {

namespace {

// Levels are 2^(k/2); k runs from -8 (1/16) to 10 (32).
constexpr int kLowestStep = -8;
constexpr int kHighestStep = 10;
// A zoom this close to a level counts as that level, so rounding never skips one.
constexpr double kSameLevel = 1e-6;

double level(int k) {
    return std::pow(2.0, k / 2.0);
}

} // namespace

double steppedZoom(double zoom, int steps) {
    const double position = 2.0 * std::log2(std::clamp(zoom, kMinimumZoom, kMaximumZoom));
    int k = 0;
    if (steps > 0) {
        k = static_cast<int>(std::floor(position + kSameLevel)) + steps;
    } else if (steps < 0) {
        k = static_cast<int>(std::ceil(position - kSameLevel)) + steps;
    } else {
        return std::clamp(zoom, kMinimumZoom, kMaximumZoom);
    }
    return level(std::clamp(k, kLowestStep, kHighestStep));
}

double fittingZoom(const QSizeF &picture, const QSizeF &view) {
    if (picture.isEmpty() || view.isEmpty()) {
        return 1.0;
    }
    const double zoom = std::min(view.width() / picture.width(), view.height() / picture.height());
    return std::clamp(zoom, kMinimumZoom, kMaximumZoom);
}

QString zoomText(double zoom) {
    const double percent = zoom * 100.0;
    // Whole percentages from 10 % up; below that the two decimals 6.25 % needs.
    const double rounded =
        percent >= 10.0 ? std::round(percent) : std::round(percent * 100.0) / 100.0;
    return QString::number(rounded, 'g', 8) + QLatin1Char('%');
}

} // namespace mainwindow

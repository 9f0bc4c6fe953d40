// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/InverseReadout.h"

#include <cmath>

namespace model {

std::optional<double> positionForValue(double value, const AxisLine &axis) {
    // A flat line reads the same value everywhere, so it gives no single position, and the
    // division below needs a nonzero slope.
    if (axis.slope == 0 || !std::isfinite(axis.slope) || !std::isfinite(axis.intercept) ||
        !std::isfinite(value)) {
        return std::nullopt;
    }
    double line = value;
    if (axis.logarithmic) {
        // e^t is positive for every t, so zero and negative values have no position.
        if (value <= 0) {
            return std::nullopt;
        }
        line = std::log(value);
    }
    // With slope 2, intercept 10 and value 30 the position is (30 - 10) / 2 = 10.
    const double position = (line - axis.intercept) / axis.slope;
    // Finite operands can still overflow in the division, as 1e300 / 1e-300 does.
    if (!std::isfinite(position)) {
        return std::nullopt;
    }
    return position;
}

std::optional<QPointF> picturePositionForValues(double x, double y, const AxisLine &xAxis,
                                                const AxisLine &yAxis) {
    const std::optional<double> px = positionForValue(x, xAxis);
    const std::optional<double> py = positionForValue(y, yAxis);
    if (!px || !py) {
        return std::nullopt;
    }
    return QPointF(*px, *py);
}

} // namespace model

// SPDX-License-Identifier: GPL-3.0-or-later
// The readout run backwards: from graph values to the picture position (twips) that reads them,
// so collected points can be drawn where they were taken.
#pragma once

#include <QPointF>
#include <optional>

namespace model {

// One axis as the readout applies it: value = intercept + slope * position, or
// e^(intercept + slope * position) on a logarithmic axis.
struct AxisLine {
    double slope = 1;
    double intercept = 0;
    bool logarithmic = false;
};

// The position (twips) at which the readout of this axis gives value. Empty when no position
// does: a zero or non-finite slope, a value that is not positive on a logarithmic axis, or a
// result outside the double range.
std::optional<double> positionForValue(double value, const AxisLine &axis);

// Both axes at once: the picture position, in twips, whose readout is (x, y). Empty when
// either axis cannot map its value.
std::optional<QPointF> picturePositionForValues(double x, double y, const AxisLine &xAxis,
                                                const AxisLine &yAxis);

} // namespace model

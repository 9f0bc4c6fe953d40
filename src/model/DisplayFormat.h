// SPDX-License-Identifier: GPL-3.0-or-later
// How the readout writes its numbers: decimals and exponent notation per axis.
#pragma once

#include <QString>

namespace model {

enum class Axis { X, Y };

struct AxisFormat {
    int decimals = 0; // 0 to 255
    bool exponent = false;

    friend bool operator==(const AxisFormat &a, const AxisFormat &b) {
        return a.decimals == b.decimals && a.exponent == b.exponent;
    }
    friend bool operator!=(const AxisFormat &a, const AxisFormat &b) { return !(a == b); }
};

struct DisplayFormat {
    AxisFormat x;
    AxisFormat y;

    const AxisFormat &axis(Axis which) const { return which == Axis::X ? x : y; }
    AxisFormat &axis(Axis which) { return which == Axis::X ? x : y; }
};

// The number pattern the readout formats an axis with: "0." + decimals zeros [+ "E+##"].
QString formatPattern(const AxisFormat &format);

} // namespace model

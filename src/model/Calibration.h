// SPDX-License-Identifier: GPL-3.0-or-later
// The picture-to-graph mapping: one straight line per axis, position -> value (or -> natural
// logarithm of the value when the axis is logarithmic).
#pragma once

namespace model {

struct Calibration {
    double xSlope = 0;
    double xIntercept = 0;
    double ySlope = 0;
    double yIntercept = 0;
    bool xLog = false;
    bool yLog = false;
};

} // namespace model

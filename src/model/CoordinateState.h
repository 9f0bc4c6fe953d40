// The calibration result and the last readout texts, shared by every window for the whole run.
#pragma once

#include <QString>
#include <cstdint>

namespace mdlset {

// One straight line per axis, position -> value (or -> natural logarithm of the value when the
// axis is logarithmic), plus the texts the last pointer move produced.
struct CoordinateState {
    double XSlope = 0;
    double XIntercept = 0;
    double YSlope = 0;
    double YIntercept = 0;
    std::uint8_t XLog = 0;
    std::uint8_t YLog = 0;
    QString XValueText;
    QString YValueText;
};

// The one instance of the process, created on first use.
CoordinateState &coordinateState();

} // namespace mdlset

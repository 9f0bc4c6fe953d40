// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/Calibrate.h"

#include "model/NumberText.h"

#include <cmath>
#include <optional>

namespace model {

namespace {

CalibrationOutcome refused(CalibrationRefusal reason) {
    return CalibrationOutcome{reason, Calibration{}};
}

// One axis line: value (or its natural logarithm) = intercept + slope * position.
struct Line {
    double slope = 0;
    double intercept = 0;
};

enum class Anchor { First, Second };

// value = intercept + slope * position through (pa, va) and (pb, vb), in the logarithm of the
// value for a logarithmic axis. The intercept is taken from the anchor point, which the line
// then meets exactly.
Line lineThrough(double pa, double va, double pb, double vb, bool logarithmic, Anchor anchor) {
    const double a = logarithmic ? std::log(va) : va;
    const double b = logarithmic ? std::log(vb) : vb;
    Line line;
    line.slope = (b - a) / (pb - pa);
    line.intercept = anchor == Anchor::First ? a - pa * line.slope : b - pb * line.slope;
    return line;
}

bool isFinite(const Line &line) {
    return std::isfinite(line.slope) && std::isfinite(line.intercept);
}

} // namespace

CalibrationOutcome calibrate(const ReferenceRows &rows, bool xLog, bool yLog) {
    for (const ReferenceRow &row : rows) {
        if (row.valueText.isEmpty() || row.positionText.isEmpty()) {
            return refused(CalibrationRefusal::MissingInput);
        }
    }

    // Positions in single precision, as a click delivers them.
    std::array<float, 4> p{};
    for (std::size_t j = 0; j < rows.size(); ++j) {
        if (!isNumberText(rows[j].positionText)) {
            return refused(CalibrationRefusal::NotANumber);
        }
        const std::optional<float> position = parseSingleText(rows[j].positionText);
        if (!position) {
            return refused(CalibrationRefusal::Overflow);
        }
        p[j] = *position;
    }
    const float xSpan = p[1] - p[0];
    const float ySpan = p[3] - p[2];
    if (xSpan <= 0 || ySpan <= 0) {
        return refused(CalibrationRefusal::BadDifference);
    }

    // The mantissas alone: a logarithm needs a positive value, and the exponent cannot change
    // the sign. All four must be numbers whether or not an axis is logarithmic.
    std::array<double, 4> m{};
    for (std::size_t j = 0; j < rows.size(); ++j) {
        if (!isNumberText(rows[j].valueText)) {
            return refused(CalibrationRefusal::NotANumber);
        }
        const std::optional<double> mantissa = parseNumberText(rows[j].valueText);
        if (!mantissa) {
            return refused(CalibrationRefusal::Overflow);
        }
        m[j] = *mantissa;
    }
    if ((xLog && (m[1] <= 0 || m[0] <= 0)) || (yLog && (m[2] <= 0 || m[3] <= 0))) {
        return refused(CalibrationRefusal::LogOfZero);
    }

    std::array<double, 4> v{};
    for (std::size_t j = 0; j < rows.size(); ++j) {
        if (!isExponentText(rows[j].exponentText)) {
            return refused(CalibrationRefusal::NotANumber);
        }
        // Outside the double range, or so small it reads as zero (whose logarithm is -inf).
        const std::optional<double> full =
            parseScaledNumberText(rows[j].valueText, rows[j].exponentText);
        if (!full) {
            return refused(CalibrationRefusal::Overflow);
        }
        v[j] = *full;
    }

    // A line with an infinite or NaN parameter would make every later pointer move fail.
    const Line x = lineThrough(double(p[0]), v[0], double(p[1]), v[1], xLog, Anchor::First);
    // The Y line is anchored on the bottom row.
    const Line y = lineThrough(double(p[2]), v[2], double(p[3]), v[3], yLog, Anchor::Second);
    if (!isFinite(x) || !isFinite(y)) {
        return refused(CalibrationRefusal::Overflow);
    }

    Calibration calibration;
    calibration.xSlope = x.slope;
    calibration.xIntercept = x.intercept;
    calibration.ySlope = y.slope;
    calibration.yIntercept = y.intercept;
    calibration.xLog = xLog;
    calibration.yLog = yLog;
    return CalibrationOutcome{std::nullopt, calibration};
}

} // namespace model

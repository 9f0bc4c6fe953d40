#include "model/Calibrate.h"

#include "model/NumberText.h"

#include <cmath>
#include <optional>

namespace mdlset {

namespace {

QString missingInputMessage() {
    return QStringLiteral("座標及びスケールが未入力です");
}

QString badDifferenceMessage() {
    return QStringLiteral("X軸座標左右の差、Y軸座標上下の差が不正です");
}

QString logOfZeroMessage() {
    return QStringLiteral("対数で０は受け付けません");
}

QString notANumberMessage() {
    return QStringLiteral("数値として読めない入力があります");
}

QString overflowMessage() {
    return QStringLiteral("桁数オーバー、再設定入力してください");
}

CalibrationOutcome refused(QString message) {
    return CalibrationOutcome{false, std::move(message)};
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

CalibrationOutcome Calibrate(const std::array<ReferenceRow, 4> &rows, bool xLog, bool yLog,
                             CoordinateState &state, SettingSlots &slotStore) {
    // Everything is computed into locals and stored at the end, so a refusal changes nothing.
    for (const ReferenceRow &row : rows) {
        if (row.valueText.isEmpty() || row.positionText.isEmpty()) {
            return refused(missingInputMessage());
        }
    }

    // Positions in single precision, as a click delivers them.
    std::array<float, 4> p{};
    for (std::size_t j = 0; j < rows.size(); ++j) {
        if (!isNumberText(rows[j].positionText)) {
            return refused(notANumberMessage());
        }
        const std::optional<float> position = parseSingleText(rows[j].positionText);
        if (!position) {
            return refused(overflowMessage());
        }
        p[j] = *position;
    }
    const float xSpan = p[1] - p[0];
    const float ySpan = p[3] - p[2];
    if (xSpan <= 0 || ySpan <= 0) {
        return refused(badDifferenceMessage());
    }

    // The mantissas alone: a logarithm needs a positive value, and the exponent cannot change
    // the sign. All four must be numbers whether or not an axis is logarithmic.
    std::array<double, 4> m{};
    for (std::size_t j = 0; j < rows.size(); ++j) {
        if (!isNumberText(rows[j].valueText)) {
            return refused(notANumberMessage());
        }
        const std::optional<double> mantissa = parseNumberText(rows[j].valueText);
        if (!mantissa) {
            return refused(overflowMessage());
        }
        m[j] = *mantissa;
    }
    if ((xLog && (m[1] <= 0 || m[0] <= 0)) || (yLog && (m[2] <= 0 || m[3] <= 0))) {
        return refused(logOfZeroMessage());
    }

    std::array<double, 4> v{};
    for (std::size_t j = 0; j < rows.size(); ++j) {
        if (!isExponentText(rows[j].exponentText)) {
            return refused(notANumberMessage());
        }
        // Outside the double range, or so small it reads as zero (whose logarithm is -inf).
        const std::optional<double> full =
            parseScaledNumberText(rows[j].valueText, rows[j].exponentText);
        if (!full) {
            return refused(overflowMessage());
        }
        v[j] = *full;
    }

    // A line with an infinite or NaN parameter would make every later pointer move fail.
    const Line x = lineThrough(double(p[0]), v[0], double(p[1]), v[1], xLog, Anchor::First);
    // The Y line is anchored on the bottom row.
    const Line y = lineThrough(double(p[2]), v[2], double(p[3]), v[3], yLog, Anchor::Second);
    if (!isFinite(x) || !isFinite(y)) {
        return refused(overflowMessage());
    }

    state.XSlope = x.slope;
    state.XIntercept = x.intercept;
    state.YSlope = y.slope;
    state.YIntercept = y.intercept;
    state.XLog = xLog ? 1 : 0;
    state.YLog = yLog ? 1 : 0;
    for (std::size_t j = 0; j < rows.size(); ++j) {
        const int i = static_cast<int>(j);
        slotStore[10 + i] = rows[j].valueText;
        slotStore[15 + i] = rows[j].positionText;
        slotStore[20 + i] = QString::number(rows[j].exponentValue);
    }
    return CalibrationOutcome{true, QString()};
}

} // namespace mdlset

#include "model/Readout.h"

#include "model/NumberFormat.h"

#include <cmath>

namespace mdlset {

namespace {

bool axisValueText(double intercept, double slope, std::uint8_t logarithmic, float position,
                   const QString &pattern, QString &text) {
    double value = intercept + slope * double(position);
    if (logarithmic != 0) {
        value = std::exp(value);
    }
    // formatNumber refuses a non-finite value, which covers the overflowing exponential.
    return formatNumber(value, pattern, text);
}

} // namespace

QString readoutErrorText() {
    return QStringLiteral("桁数オーバー、再設定入力してください");
}

QString readoutErrorTitle() {
    return QStringLiteral("ＸＹ座標入力のエラー");
}

ReadoutOutcome Readout(float x, float y, const QString &xPattern, const QString &yPattern,
                       CoordinateState &state) {
    // Formatted into buffers kept from move to move (the program has one thread), and swapped
    // into the state on success, so a readout allocates only its status line.
    static QString xText;
    static QString yText;
    if (!axisValueText(state.XIntercept, state.XSlope, state.XLog, x, xPattern, xText) ||
        !axisValueText(state.YIntercept, state.YSlope, state.YLog, y, yPattern, yText)) {
        return ReadoutOutcome{};
    }
    ReadoutOutcome outcome;
    outcome.ok = true;
    outcome.statusLine.reserve(2 + xText.size() + 4 + yText.size());
    outcome.statusLine += QLatin1String("X=");
    outcome.statusLine += xText;
    outcome.statusLine += QLatin1String("  Y=");
    outcome.statusLine += yText;
    state.XValueText.swap(xText);
    state.YValueText.swap(yText);
    return outcome;
}

} // namespace mdlset

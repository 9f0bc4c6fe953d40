// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/Readout.h"

#include "model/CalibrationRefusal.h"
#include "model/NumberFormat.h"

#include <cmath>

namespace model {

namespace {

bool axisValueText(double intercept, double slope, bool logarithmic, float position,
                   const QString &pattern, QString &text) {
    double value = intercept + slope * double(position);
    if (logarithmic) {
        value = std::exp(value);
    }
    // formatNumber refuses a non-finite value, which covers the overflowing exponential.
    return formatNumber(value, pattern, text);
}

} // namespace

QString readoutErrorText() {
    // The same words as a refused calibration that overflows: both mean "numbers too long".
    return refusalMessage(CalibrationRefusal::Overflow);
}

QString readoutErrorTitle() {
    return QStringLiteral("ＸＹ座標入力のエラー");
}

ReadoutOutcome readout(float x, float y, const QString &xPattern, const QString &yPattern,
                       const Calibration &calibration, ReadoutTexts &texts) {
    // Formatted into buffers kept from move to move (the program has one thread), and swapped
    // into texts on success, so a readout allocates only its status line.
    static QString xText;
    static QString yText;
    if (!axisValueText(calibration.xIntercept, calibration.xSlope, calibration.xLog, x, xPattern,
                       xText) ||
        !axisValueText(calibration.yIntercept, calibration.ySlope, calibration.yLog, y, yPattern,
                       yText)) {
        return ReadoutOutcome{};
    }
    ReadoutOutcome outcome;
    outcome.ok = true;
    outcome.statusLine.reserve(2 + xText.size() + 4 + yText.size());
    outcome.statusLine += QLatin1String("X=");
    outcome.statusLine += xText;
    outcome.statusLine += QLatin1String("  Y=");
    outcome.statusLine += yText;
    texts.xText.swap(xText);
    texts.yText.swap(yText);
    return outcome;
}

} // namespace model

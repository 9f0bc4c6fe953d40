// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzzes the reading of typed number texts and the calibration that rests on it: any UTF-8 is
// split into the texts of the four reference rows.
#include "model/Calibrate.h"
#include "model/NumberFormat.h"
#include "model/NumberText.h"
#include "model/Readout.h"
#include "model/Workspace.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

using namespace model;

namespace {

// Turns arbitrary bytes into number texts and one calibration, and aborts when a property does not
// hold, which the fuzzer reports as a crash. The first byte holds the flags; the rest is text,
// checked whole and then line by line. The same lines fill the reference rows of a fresh
// workspace. A refused calibration must leave that workspace as it was, while an accepted one must
// store the rows and finite lines, on which a readout is then tried.
void check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// The checks run one way: a value implies a number text, but a number text may have no value.
void fuzzNumberText(const QString &text) {
    const std::optional<double> value = parseNumberText(text);
    const std::optional<float> single = parseSingleText(text);
    // Only a number text has a value, and a value is always finite.
    check(!value || isNumberText(text));
    check(!single || isNumberText(text));
    check(!value || std::isfinite(*value));
    if (single) {
        // A position written back by a click reads as the very same float.
        const QString written = shortestFloatText(*single);
        check(isNumberText(written));
        const std::optional<float> again = parseSingleText(written);
        // This also fails for NaN, which never equals itself; 0 and -0 pass as equal.
        check(again && (*again == *single));
    }
    const std::optional<double> scaled = parseScaledNumberText(text, u"E+0");
    check(scaled.has_value() == value.has_value());
    check(!scaled || *scaled == *value);
}

bool sameState(const Calibration &a, const Calibration &b) {
    // Bitwise on purpose: NaN sentinels would never compare equal.
    return std::memcmp(&a.xSlope, &b.xSlope, sizeof(double)) == 0 &&
           std::memcmp(&a.xIntercept, &b.xIntercept, sizeof(double)) == 0 &&
           std::memcmp(&a.ySlope, &b.ySlope, sizeof(double)) == 0 &&
           std::memcmp(&a.yIntercept, &b.yIntercept, sizeof(double)) == 0 && a.xLog == b.xLog &&
           a.yLog == b.yLog;
}

// The exponent text takes no part in the comparison.
bool sameRows(const ReferenceRows &a, const ReferenceRows &b) {
    for (std::size_t j = 0; j < a.size(); ++j) {
        if (a[j].valueText != b[j].valueText || a[j].positionText != b[j].positionText ||
            a[j].exponentValue != b[j].exponentValue) {
            return false;
        }
    }
    return true;
}

// One byte steers several choices: bits 0 and 1 are the two switches of calibrate, bits 2 to 6 the
// decimals, bit 7 the notation, and the whole less 128 the exponent value. So 0x8C gives both
// switches off, 3 decimals, exponent notation and 12.
void fuzzCalibrate(std::uint8_t flags, const QList<QString> &parts) {
    ReferenceRows rows;
    for (std::size_t j = 0; j < rows.size(); ++j) {
        const auto at = [&parts](std::size_t i) {
            return i < std::size_t(parts.size()) ? parts[qsizetype(i)] : QString();
        };
        rows[j].valueText = at(3 * j);
        rows[j].exponentText = at(3 * j + 1);
        rows[j].positionText = at(3 * j + 2);
        rows[j].exponentValue = int(flags) - 128;
    }
    Workspace workspace;
    Calibration sentinel;
    // A recognisable slope, so that a refusal which reset the calibration would show.
    sentinel.xSlope = 7;
    workspace.setCalibration(sentinel);
    const Calibration stateBefore = workspace.calibration();
    const ReferenceRows rowsBefore = workspace.referenceRows();

    const std::optional<CalibrationRefusal> refusal =
        workspace.calibrate(rows, (flags & 1) != 0, (flags & 2) != 0);
    const Calibration &state = workspace.calibration();
    if (refusal) {
        check(!refusalMessage(*refusal).isEmpty());
        check(sameState(state, stateBefore));
        check(sameRows(workspace.referenceRows(), rowsBefore));
        return;
    }
    check(std::isfinite(state.xSlope) && std::isfinite(state.xIntercept));
    check(std::isfinite(state.ySlope) && std::isfinite(state.yIntercept));
    check(sameRows(workspace.referenceRows(), rows));
    // A readout on the stored line either succeeds or keeps the previous text.
    const QString pattern = buildFormatPattern(flags >> 7, (flags >> 2) & 0x1f);
    // The unchecked dereferences rely on calibrate having accepted these rows; a refusal has
    // returned above.
    const float x = *parseSingleText(rows[0].positionText);
    const float y = *parseSingleText(rows[3].positionText);
    ReadoutTexts texts;
    texts.xText = QStringLiteral("kept");
    const ReadoutOutcome outcome = readout(x, y, pattern, pattern, state, texts);
    if (outcome.ok) {
        check(outcome.statusLine.startsWith(u"X="));
    } else {
        check(texts.xText == QStringLiteral("kept"));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::uint8_t flags = data[0];
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    fuzzNumberText(text);
    // Empty parts are kept, so a blank line empties its own field without shifting later ones:
    // lines "1", "" and "5" give row 0 value 1, no exponent text and position 5.
    const QList<QString> parts = text.split(u'\n');
    for (const QString &part : parts) {
        fuzzNumberText(part);
    }
    fuzzCalibrate(flags, parts);
    return 0;
}

// Fuzzes the reading of typed number texts and the calibration that rests on it: any UTF-8 is
// split into the texts of the four reference rows.
#include "model/Calibrate.h"
#include "model/NumberFormat.h"
#include "model/NumberText.h"
#include "model/Readout.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

void check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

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
        check(again && (*again == *single));
    }
    const std::optional<double> scaled = parseScaledNumberText(text, u"E+0");
    check(scaled.has_value() == value.has_value());
    check(!scaled || *scaled == *value);
}

bool sameState(const mdlset::CoordinateState &a, const mdlset::CoordinateState &b) {
    // Bitwise on purpose: NaN sentinels would never compare equal.
    return std::memcmp(&a.XSlope, &b.XSlope, sizeof(double)) == 0 &&
           std::memcmp(&a.XIntercept, &b.XIntercept, sizeof(double)) == 0 &&
           std::memcmp(&a.YSlope, &b.YSlope, sizeof(double)) == 0 &&
           std::memcmp(&a.YIntercept, &b.YIntercept, sizeof(double)) == 0 && a.XLog == b.XLog &&
           a.YLog == b.YLog && a.XValueText == b.XValueText && a.YValueText == b.YValueText;
}

bool sameSlots(const mdlset::SettingSlots &a, const mdlset::SettingSlots &b) {
    for (int i = 0; i < mdlset::SettingSlots::Count; ++i) {
        if (a[i] != b[i]) {
            return false;
        }
    }
    return true;
}

void fuzzCalibrate(std::uint8_t flags, const QList<QString> &parts) {
    std::array<mdlset::ReferenceRow, 4> rows;
    for (std::size_t j = 0; j < rows.size(); ++j) {
        const auto at = [&parts](std::size_t i) {
            return i < std::size_t(parts.size()) ? parts[qsizetype(i)] : QString();
        };
        rows[j].valueText = at(3 * j);
        rows[j].exponentText = at(3 * j + 1);
        rows[j].positionText = at(3 * j + 2);
        rows[j].exponentValue = int(flags) - 128;
    }
    mdlset::CoordinateState state;
    state.XSlope = 7;
    state.XValueText = QStringLiteral("kept");
    mdlset::SettingSlots slotStore;
    slotStore.fill(QStringLiteral("0"));
    const mdlset::CoordinateState stateBefore = state;
    const mdlset::SettingSlots slotsBefore = slotStore;

    const mdlset::CalibrationOutcome outcome =
        mdlset::Calibrate(rows, (flags & 1) != 0, (flags & 2) != 0, state, slotStore);
    if (!outcome.ok) {
        check(!outcome.message.isEmpty());
        check(sameState(state, stateBefore));
        check(sameSlots(slotStore, slotsBefore));
        return;
    }
    check(outcome.message.isEmpty());
    check(std::isfinite(state.XSlope) && std::isfinite(state.XIntercept));
    check(std::isfinite(state.YSlope) && std::isfinite(state.YIntercept));
    for (std::size_t j = 0; j < rows.size(); ++j) {
        check(slotStore[10 + int(j)] == rows[j].valueText);
        check(slotStore[15 + int(j)] == rows[j].positionText);
    }
    // A readout on the stored line either succeeds or keeps the previous text.
    const QString pattern = BuildFormatPattern(flags >> 7, (flags >> 2) & 0x1f);
    const float x = *parseSingleText(rows[0].positionText);
    const float y = *parseSingleText(rows[3].positionText);
    const QString before = state.XValueText;
    const mdlset::ReadoutOutcome readout = mdlset::Readout(x, y, pattern, pattern, state);
    if (readout.ok) {
        check(readout.statusLine.startsWith(u"X="));
    } else {
        check(state.XValueText == before);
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
    const QList<QString> parts = text.split(u'\n');
    for (const QString &part : parts) {
        fuzzNumberText(part);
    }
    fuzzCalibrate(flags, parts);
    return 0;
}

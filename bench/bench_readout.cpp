// SPDX-License-Identifier: GPL-3.0-or-later
// Readout alone: a pointer position to the two formatted values and the status line, for a
// fixed and an exponent pattern, against formatting the same two doubles with std::to_chars in
// the same run (the floor any formatter stands on).
#include "model/NumberFormat.h"
#include "model/Readout.h"

#include <array>
#include <benchmark/benchmark.h>
#include <charconv>

namespace {

// Positions in twips across a 1000 x 750 pixel picture, so the values and their lengths vary
// from call to call as they do under a moving pointer.
constexpr std::size_t kPositions = 64;
std::array<float, kPositions> positions(float span) {
    std::array<float, kPositions> out{};
    for (std::size_t i = 0; i < kPositions; ++i) {
        out[i] = span * float((i * 37) % kPositions) / float(kPositions);
    }
    return out;
}

model::Calibration calibratedState() {
    model::Calibration state;
    state.xIntercept = -12.5;
    state.xSlope = 0.0137;
    state.yIntercept = 1250.0;
    state.ySlope = -0.0871;
    return state;
}

// The flag of buildFormatPattern: 0 fixed, 1 exponent; three decimals either way.
void BM_Readout(benchmark::State &st) {
    const auto flag = std::uint8_t(st.range(0));
    const QString pattern = model::buildFormatPattern(flag, 3);
    const model::Calibration state = calibratedState();
    model::ReadoutTexts texts;
    const auto xs = positions(15000.0f);
    const auto ys = positions(11250.0f);
    std::size_t i = 0;
    for (auto _ : st) {
        const model::ReadoutOutcome outcome =
            model::readout(xs[i % kPositions], ys[i % kPositions], pattern, pattern, state, texts);
        benchmark::DoNotOptimize(outcome.statusLine.constData());
        ++i;
    }
    st.SetLabel(pattern.toStdString());
}

void BM_ToChars(benchmark::State &st) {
    const auto format = st.range(0) == 0 ? std::chars_format::fixed : std::chars_format::scientific;
    const model::Calibration state = calibratedState();
    const auto xs = positions(15000.0f);
    const auto ys = positions(11250.0f);
    std::size_t i = 0;
    char x[64];
    char y[64];
    for (auto _ : st) {
        const double xv = state.xIntercept + state.xSlope * double(xs[i % kPositions]);
        const double yv = state.yIntercept + state.ySlope * double(ys[i % kPositions]);
        const auto xr = std::to_chars(x, x + sizeof x, xv, format, 3);
        const auto yr = std::to_chars(y, y + sizeof y, yv, format, 3);
        benchmark::DoNotOptimize(xr.ptr);
        benchmark::DoNotOptimize(yr.ptr);
        benchmark::ClobberMemory();
        ++i;
    }
}

} // namespace

BENCHMARK(BM_Readout)->ArgName("exponent")->Arg(0)->Arg(1);
BENCHMARK(BM_ToChars)->ArgName("exponent")->Arg(0)->Arg(1);

BENCHMARK_MAIN();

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

mdlset::CoordinateState calibratedState() {
    mdlset::CoordinateState state;
    state.XIntercept = -12.5;
    state.XSlope = 0.0137;
    state.YIntercept = 1250.0;
    state.YSlope = -0.0871;
    return state;
}

// The flag of BuildFormatPattern: 0 fixed, 1 exponent; three decimals either way.
void BM_Readout(benchmark::State &st) {
    const auto flag = std::uint8_t(st.range(0));
    const QString pattern = BuildFormatPattern(flag, 3);
    mdlset::CoordinateState state = calibratedState();
    const auto xs = positions(15000.0f);
    const auto ys = positions(11250.0f);
    std::size_t i = 0;
    for (auto _ : st) {
        const mdlset::ReadoutOutcome outcome =
            mdlset::Readout(xs[i % kPositions], ys[i % kPositions], pattern, pattern, state);
        benchmark::DoNotOptimize(outcome.statusLine.constData());
        ++i;
    }
    st.SetLabel(pattern.toStdString());
}

void BM_ToChars(benchmark::State &st) {
    const auto format = st.range(0) == 0 ? std::chars_format::fixed : std::chars_format::scientific;
    const mdlset::CoordinateState state = calibratedState();
    const auto xs = positions(15000.0f);
    const auto ys = positions(11250.0f);
    std::size_t i = 0;
    char x[64];
    char y[64];
    for (auto _ : st) {
        const double xv = state.XIntercept + state.XSlope * double(xs[i % kPositions]);
        const double yv = state.YIntercept + state.YSlope * double(ys[i % kPositions]);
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

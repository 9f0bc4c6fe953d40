// SPDX-License-Identifier: GPL-3.0-or-later
// The main function of a benchmark that needs Qt's widgets or fonts: a QApplication on the
// offscreen platform (unless the environment names another), then Google Benchmark.
#pragma once

#include <QApplication>
#include <benchmark/benchmark.h>

namespace bench {

inline int runWithApplication(int argc, char **argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace bench

// Defines main() for a benchmark file.
#define QUORVANE_BENCH_MAIN_WITH_APPLICATION()                                                     \
    int main(int argc, char **argv) {                                                              \
        return bench::runWithApplication(argc, argv);                                              \
    }

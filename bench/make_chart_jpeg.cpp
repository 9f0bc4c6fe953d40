// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the chart JPEG the whole-process figures use: make_chart_jpeg PATH [WIDTH HEIGHT].
#include "support/BenchInputs.h"

#include <QGuiApplication>
#include <cstdio>

// Starts an offscreen Qt application first, because the chart's labels need fonts, then exits with
// 2 for a wrong number of arguments and 1 for an empty size or a failed write.
int main(int argc, char *argv[]) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 2 && arguments.size() != 4) {
        std::fprintf(stderr, "usage: make_chart_jpeg PATH [WIDTH HEIGHT]\n");
        return 2;
    }
    QSize size(4000, 3000);
    if (arguments.size() == 4) {
        // toInt gives 0 for text that is not a number, so such a size counts as empty below and
        // nothing is drawn.
        size = QSize(arguments.at(2).toInt(), arguments.at(3).toInt());
    }
    if (size.isEmpty() || !bench::writeChartJpeg(arguments.at(1), size)) {
        std::fprintf(stderr, "make_chart_jpeg: could not write %s\n", argv[1]);
        return 1;
    }
    return 0;
}

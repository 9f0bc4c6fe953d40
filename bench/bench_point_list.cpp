// SPDX-License-Identifier: GPL-3.0-or-later
// Point list: appending one point to the workspace with its list window visible, the window
// following and repainting, when the list holds 100 points and when it holds 20,000. The append
// should cost the same either way.
#include "dialogs/PointListWindow.h"
#include "model/Workspace.h"
#include "platform/Services.h"
#include "support/BenchMain.h"

#include <QCoreApplication>
#include <QPlainTextEdit>

namespace {

QString pointLines(int count) {
    QString text = QStringLiteral("X,Y\r\n");
    for (int i = 0; i < count; ++i) {
        text += QString::number(0.125 * i, 'f', 3) + u',' +
                QString::number(3.5 - 0.001 * i, 'f', 3) + QStringLiteral("\r\n");
    }
    return text;
}

void BM_AppendPoint(benchmark::State &st) {
    const int points = int(st.range(0));
    model::Workspace workspace;
    platform::Services services;
    dialogs::PointListWindow window(workspace, services, nullptr);
    auto *editor = window.findChild<QPlainTextEdit *>(QStringLiteral("pointListEdit"));
    if (editor == nullptr) {
        st.SkipWithError("the point list window has no pointListEdit");
        return;
    }
    window.show();
    const QString start = pointLines(points);
    // Appends between two resets: the list stays within a few per cent of its nominal length.
    const int batch = 64;
    const QString xText = QStringLiteral("123.456");
    const QString yText = QStringLiteral("-0.789");
    workspace.setPointList(start);
    QCoreApplication::processEvents();
    int inBatch = 0;
    for (auto _ : st) {
        workspace.appendPoint(xText, yText);
        QCoreApplication::processEvents();
        if (++inBatch == batch) {
            st.PauseTiming();
            workspace.setPointList(start);
            QCoreApplication::processEvents();
            inBatch = 0;
            st.ResumeTiming();
        }
    }
    window.hide();
}

} // namespace

BENCHMARK(BM_AppendPoint)->ArgName("points")->Arg(100)->Arg(20000)->Unit(benchmark::kMicrosecond);

QUORVANE_BENCH_MAIN_WITH_APPLICATION()

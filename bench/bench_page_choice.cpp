// SPDX-License-Identifier: GPL-3.0-or-later
// Page choice: from building the dialog for a file of 20,000, 80,000 or 1,000,000 pages to its
// first frame on screen, with thumbnails that cost nothing, so the figure is the list's own.
#include "dialogs/PageChoiceDialog.h"
#include "support/BenchMain.h"

#include <QCoreApplication>
#include <QImage>
#include <QTest>

namespace {

void pageChoiceShown(benchmark::State &state) {
    const int pageCount = static_cast<int>(state.range(0));
    for (auto _ : state) {
        dialogs::PageChoiceDialog dialog(
            pageCount, [](int, const QSize &) { return QImage(); }, nullptr);
        dialog.show();
        const bool exposed = QTest::qWaitForWindowExposed(&dialog);
        benchmark::DoNotOptimize(exposed);
        QCoreApplication::processEvents();
    }
}

} // namespace

BENCHMARK(pageChoiceShown)
    ->Arg(20000)
    ->Arg(80000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

QUORVANE_BENCH_MAIN_WITH_APPLICATION()

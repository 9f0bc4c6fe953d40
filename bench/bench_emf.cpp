// SPDX-License-Identifier: GPL-3.0-or-later
// The enhanced metafile player: a corpus chart loaded as a picture document, the same chart
// played again for a part at 8 x and 32 x, and a hostile file of XOR fills over the largest
// picture, which the work budget stops.
#include "picture/emf/EmfDocument.h"
#include "support/BenchInputs.h"
#include "support/BenchMain.h"
#include "support/CorpusPart.h"
#include "tst_emfbuilder.h"

namespace {

QByteArray corpusChart() {
    return bench::corpusFile(QStringLiteral("emf/libemf2svg_test-001.emf"));
}

void BM_LoadCorpusChart(benchmark::State &st) {
    const QByteArray bytes = corpusChart();
    if (bytes.isEmpty()) {
        st.SkipWithError("corpus chart libemf2svg_test-001.emf is absent");
        return;
    }
    for (auto _ : st) {
        const picture::PictureDocumentPtr document = picture::emf::loadEmfDocument(bytes);
        benchmark::DoNotOptimize(document.get());
    }
}

void BM_DrawCorpusPart(benchmark::State &st) {
    bench::drawCorpusPart(st, picture::emf::loadEmfDocument(corpusChart()),
                          "corpus chart libemf2svg_test-001.emf is absent or refused");
}

void BM_LoadXorFillsOverTheLargestPicture(benchmark::State &st) {
    testing::EmfBuilder builder(4096, 4096);
    builder.brush(1, 0, testing::emfColor(255, 0, 0)).select(1).select(0x80000008).rop2(7);
    for (int i = 0; i < 200; ++i) {
        builder.rectangle(0, 0, 4096, 4096);
    }
    const QByteArray bytes = builder.build();
    for (auto _ : st) {
        const picture::PictureDocumentPtr document = picture::emf::loadEmfDocument(bytes);
        benchmark::DoNotOptimize(document.get());
    }
}

// A clip path of 200 ellipses over a picture of `side` pixels, brought back by RESTOREDC again
// and again: Qt sets a clip path up at once, whether or not anything is drawn through it, and
// its work grows with the path's size on the output.
QByteArray clipPathRestoredAgainAndAgain(int side, int restores, bool drawEachTime) {
    testing::EmfBuilder builder(side, side);
    builder.brush(1, 0, testing::emfColor(255, 0, 0)).select(1).select(0x80000008);
    builder.beginPath();
    for (int i = 0; i < 200; ++i) {
        const int x = (i * 37) % side;
        const int y = (i * 91) % side;
        builder.ellipse(x, y, x + side / 3, y + side / 3);
    }
    builder.endPath().selectClipPath(5);
    for (int i = 0; i < restores; ++i) {
        builder.saveDc();
        if (drawEachTime) {
            builder.rectangle(0, 0, side, side);
        }
        builder.restoreDc(-1);
    }
    return builder.build();
}

void BM_LoadClipPathRestored(benchmark::State &st) {
    const QByteArray bytes =
        clipPathRestoredAgainAndAgain(4096, int(st.range(0)), st.range(1) != 0);
    for (auto _ : st) {
        const picture::PictureDocumentPtr document = picture::emf::loadEmfDocument(bytes);
        benchmark::DoNotOptimize(document.get());
    }
}

// A zoom step's view (1000 x 800 pixels at the given scale, from the middle of a picture of
// 500 pixels) of a clip path set up again 150 times.
void BM_ZoomClipPathRestored(benchmark::State &st) {
    const picture::PictureDocumentPtr document =
        picture::emf::loadEmfDocument(clipPathRestoredAgainAndAgain(500, 150, true));
    if (!document) {
        st.SkipWithError("refused");
        return;
    }
    const double scale = double(st.range(0));
    const QRect view(int(250 * scale) - 500, int(250 * scale) - 400, 1000, 800);
    for (auto _ : st) {
        const QImage part = document->renderPart(scale, scale, view);
        benchmark::DoNotOptimize(part.bits());
    }
}

} // namespace

BENCHMARK(BM_LoadClipPathRestored)
    ->Args({20000, 0})
    ->Args({150, 1})
    ->Args({150, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK(BM_ZoomClipPathRestored)
    ->Arg(1)
    ->Arg(4)
    ->Arg(16)
    ->Arg(64)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK(BM_LoadCorpusChart)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DrawCorpusPart)->Arg(8)->Arg(32)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadXorFillsOverTheLargestPicture)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

QUORVANE_BENCH_MAIN_WITH_APPLICATION()

// SPDX-License-Identifier: GPL-3.0-or-later
// The metafile player against hostile files: the time each fault fixture takes to load or be
// refused (the work budget is sized so that none passes about 2 s), and a corpus chart loaded
// as a picture document and played again for a part at 8 x and 32 x.
#include "picture/wmf/WmfRender.h"
#include "support/BenchInputs.h"
#include "support/BenchMain.h"
#include "support/CorpusPart.h"
#include "tst_wmffaultfiles.h"

namespace {

void BM_LoadFaultFile(benchmark::State &st, const QByteArray &bytes) {
    for (auto _ : st) {
        std::optional<picture::PictureRefusal> error;
        const picture::PictureDocumentPtr document = picture::wmf::loadWmfDocument(bytes, &error);
        st.counters["refused"] = document ? 0 : 1;
        benchmark::DoNotOptimize(document.get());
    }
}

QByteArray corpusChart() {
    return bench::corpusFile(QStringLiteral("wmf/libwmf-examples_cell.wmf"));
}

void BM_DrawCorpusPart(benchmark::State &st) {
    bench::drawCorpusPart(st, picture::wmf::loadWmfDocument(corpusChart()),
                          "corpus chart libwmf-examples_cell.wmf is absent or refused");
}

const bool registered = [] {
    for (const testing::WmfFaultFile &file : testing::wmfFaultFiles()) {
        benchmark::RegisterBenchmark((QByteArray("BM_LoadFaultFile/") + file.name).constData(),
                                     BM_LoadFaultFile, file.bytes)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(1);
    }
    return true;
}();

} // namespace

BENCHMARK(BM_DrawCorpusPart)->Arg(8)->Arg(32)->Unit(benchmark::kMillisecond)->UseRealTime();

QUORVANE_BENCH_MAIN_WITH_APPLICATION()

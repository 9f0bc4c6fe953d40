// SPDX-License-Identifier: GPL-3.0-or-later
// The enhanced metafile player: a corpus chart loaded as a picture document, the same chart
// played again for a part at 8 x and 32 x, and a hostile file of XOR fills over the largest
// picture, which the work budget stops.
#include "picture/emf/EmfDocument.h"
#include "support/BenchInputs.h"
#include "support/BenchMain.h"
#include "tst_emfbuilder.h"

#include <QDir>
#include <QFile>
#include <QPainter>

namespace {

QByteArray corpusChart() {
    QFile file(QDir(bench::corpusDir()).filePath(QStringLiteral("emf/libemf2svg_test-001.emf")));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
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
    const picture::PictureDocumentPtr document = picture::emf::loadEmfDocument(corpusChart());
    if (!document) {
        st.SkipWithError("corpus chart libemf2svg_test-001.emf is absent or refused");
        return;
    }
    const int scale = int(st.range(0));
    QImage view(800, 600, QImage::Format_RGB32);
    const QRectF source(QPointF(document->size().width() / 3.0, document->size().height() / 3.0),
                        QSizeF(800.0 / scale, 600.0 / scale));
    for (auto _ : st) {
        QPainter painter(&view);
        document->draw(painter, QRectF(0, 0, 800, 600), source);
    }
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

} // namespace

BENCHMARK(BM_LoadCorpusChart)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DrawCorpusPart)->Arg(8)->Arg(32)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadXorFillsOverTheLargestPicture)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

QUORVANE_BENCH_MAIN_WITH_APPLICATION()

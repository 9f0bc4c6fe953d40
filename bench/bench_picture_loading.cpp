// Picture loading: a 4000 x 3000 chart JPEG through platform::loadPictureFile against Qt's
// QImageReader alone on the same file, and metafiles through our player, per record: the
// corpus chart and a generated file of 200,000 records.
#include "platform/PictureLoader.h"
#include "support/BenchInputs.h"
#include "support/BenchMain.h"

#include <QDir>
#include <QFile>
#include <QImageReader>

namespace {

// Every benchmark of this file reports the same counters, as the CSV report needs one set of
// columns: the records played, 0 for a bitmap.
void reportRecords(benchmark::State &st, int records) {
    st.counters["records"] = records;
}

// Made once per process; an empty path if it could not be written.
QString chartJpeg() {
    static const QString path = [] {
        const QString file = bench::scratchFilePath(QStringLiteral("chart-4000x3000.jpg"));
        return bench::writeChartJpeg(file, QSize(4000, 3000)) ? file : QString();
    }();
    return path;
}

// Runs load at every iteration; it returns the decoded picture, a null one when it refused.
template <class Load> void timeLoads(benchmark::State &st, const char *refusal, Load load) {
    for (auto _ : st) {
        const QImage image = load();
        if (image.isNull()) {
            st.SkipWithError(refusal);
            break;
        }
        benchmark::DoNotOptimize(image.constBits());
    }
}

// The picture of a load that succeeded, else a null one.
QImage imageIfLoaded(platform::PictureLoadResult result) {
    return result.ok() ? std::move(result.image) : QImage();
}

// Times load on the chart JPEG.
template <class Load> void loadJpeg(benchmark::State &st, const char *refusal, Load load) {
    reportRecords(st, 0);
    const QString path = chartJpeg();
    if (path.isEmpty()) {
        st.SkipWithError("the JPEG could not be made");
        return;
    }
    timeLoads(st, refusal, [&] { return load(path); });
}

void BM_LoadJpeg_Quorvane(benchmark::State &st) {
    loadJpeg(st, "loadPictureFile refused the JPEG",
             [](const QString &path) { return imageIfLoaded(platform::loadPictureFile(path)); });
}

void BM_LoadJpeg_QImageReader(benchmark::State &st) {
    loadJpeg(st, "QImageReader refused the JPEG", [](const QString &path) {
        QImageReader reader(path);
        return reader.read();
    });
}

// Loads the metafile bytes from memory, so the figure is the player's, and reports records.
void loadMetafile(benchmark::State &st, const QByteArray &bytes) {
    const int records = bench::countMetafileRecords(bytes);
    reportRecords(st, records);
    if (records == 0) {
        st.SkipWithError("not a metafile");
        return;
    }
    timeLoads(st, "the metafile was refused",
              [&bytes] { return imageIfLoaded(platform::loadPictureBytes(bytes)); });
    st.SetItemsProcessed(std::int64_t(st.iterations()) * records);
}

void BM_LoadMetafile_Corpus(benchmark::State &st) {
    QFile file(QDir(bench::corpusDir()).filePath(QStringLiteral("wmf/libwmf-examples_cell.wmf")));
    if (!file.open(QIODevice::ReadOnly)) {
        reportRecords(st, 0);
        st.SkipWithError("corpus chart libwmf-examples_cell.wmf is absent");
        return;
    }
    loadMetafile(st, file.readAll());
}

void BM_LoadMetafile_Generated(benchmark::State &st) {
    static const QByteArray bytes = bench::makeChartMetafile(int(st.range(0)));
    loadMetafile(st, bytes);
}

} // namespace

BENCHMARK(BM_LoadJpeg_Quorvane)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadJpeg_QImageReader)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadMetafile_Corpus)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadMetafile_Generated)
    ->ArgName("records")
    ->Arg(200000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

QUORVANE_BENCH_MAIN_WITH_APPLICATION()

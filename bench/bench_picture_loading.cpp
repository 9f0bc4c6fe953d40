// SPDX-License-Identifier: GPL-3.0-or-later
// Picture loading: a 4000 x 3000 chart JPEG and a 16000 x 16000 BMP through
// picture::loadPictureFile against Qt's QImageReader alone on the same file, the BMP's peak
// memory in a child process against one decoded copy, and metafiles through our player, per
// record: the corpus chart and a generated file of 200,000 records.
#include "picture/PictureLoader.h"
#include "support/BenchInputs.h"
#include "support/BenchMain.h"
#include "support/CorpusPart.h"

#include <QCoreApplication>
#include <QFile>
#include <QImageReader>
#include <cstring>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

namespace {

// Every benchmark of this file reports the same counters, as the CSV report needs one set of
// columns: the records played (0 for a bitmap) and the BMP's peak memory in decoded copies.
void reportRecords(benchmark::State &st, int records) {
    st.counters["records"] = records;
    st.counters["quorvane_copies"] = 0;
    st.counters["reader_copies"] = 0;
}

// Made once per process; an empty path if it could not be written.
QString chartJpeg() {
    static const QString path = [] {
        const QString file = bench::scratchFilePath(QStringLiteral("chart-4000x3000.jpg"));
        return bench::writeChartJpeg(file, QSize(4000, 3000)) ? file : QString();
    }();
    return path;
}

constexpr int kBmpSide = 16000;

// A 24-bit BMP of kBmpSide squared: white with a grid of dark lines, written row by row so the
// benchmark never holds it. Made once per process; an empty path if it could not be written.
QString chartBmp() {
    static const QString path = [] {
        const QString file = bench::scratchFilePath(QStringLiteral("chart-16000.bmp"));
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly)) {
            return QString();
        }
        const qint64 stride = (qint64(kBmpSide) * 3 + 3) / 4 * 4;
        const qint64 pixelBytes = stride * kBmpSide;
        QByteArray header(54, '\0');
        const auto put32 = [&header](int at, qint64 value) {
            for (int i = 0; i < 4; ++i) {
                header[at + i] = char((value >> (8 * i)) & 0xFF);
            }
        };
        header[0] = 'B';
        header[1] = 'M';
        put32(2, 54 + pixelBytes);
        put32(10, 54);
        put32(14, 40);
        put32(18, kBmpSide);
        put32(22, kBmpSide);
        put32(26, 1 | (24 << 16));
        put32(34, pixelBytes);
        QByteArray plain(stride, char(0xFF));
        for (int x = 0; x < kBmpSide; x += 400) {
            plain[3 * x] = plain[3 * x + 1] = plain[3 * x + 2] = char(0x20);
        }
        const QByteArray line(stride, char(0x20));
        bool written = out.write(header) == header.size();
        for (int y = 0; written && y < kBmpSide; ++y) {
            const QByteArray &row = y % 400 == 0 ? line : plain;
            written = out.write(row) == row.size();
        }
        return written ? file : QString();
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
QImage imageIfLoaded(picture::PictureLoadResult result) {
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
             [](const QString &path) { return imageIfLoaded(picture::loadPictureFile(path)); });
}

void BM_LoadJpeg_QImageReader(benchmark::State &st) {
    loadJpeg(st, "QImageReader refused the JPEG", [](const QString &path) {
        QImageReader reader(path);
        return reader.read();
    });
}

template <class Load> void loadBmp(benchmark::State &st, const char *refusal, Load load) {
    reportRecords(st, 0);
    const QString path = chartBmp();
    if (path.isEmpty()) {
        st.SkipWithError("the BMP could not be written");
        return;
    }
    timeLoads(st, refusal, [&] { return load(path); });
}

void BM_LoadBmp_Quorvane(benchmark::State &st) {
    loadBmp(st, "loadPictureFile refused the BMP",
            [](const QString &path) { return imageIfLoaded(picture::loadPictureFile(path)); });
}

void BM_LoadBmp_QImageReader(benchmark::State &st) {
    loadBmp(st, "QImageReader refused the BMP", [](const QString &path) {
        QImageReader reader(path);
        reader.setAllocationLimit(2048);
        return reader.read();
    });
}

// The peak resident memory, in bytes, of this program run as a child that does `job` on path
// ("idle": the same start without loading); -1 if it failed.
qint64 childPeakBytes(const char *job, const QString &path) {
    const QByteArray program = QCoreApplication::applicationFilePath().toLocal8Bit();
    const QByteArray file = path.toLocal8Bit();
    std::vector<char *> argv = {const_cast<char *>(program.constData()),
                                const_cast<char *>("--peak-child"), const_cast<char *>(job),
                                const_cast<char *>(file.constData()), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, program.constData(), nullptr, nullptr, argv.data(), environ) != 0) {
        return -1;
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return -1;
    }
    return qint64(usage.ru_maxrss) * 1024;
}

// What a child run does: the same application start, then the load asked for.
int runPeakChild(int argc, char **argv) {
    QApplication app(argc, argv);
    const QString job = QString::fromLocal8Bit(argv[2]);
    const QString path = QString::fromLocal8Bit(argv[3]);
    QImageReader::imageFormat(path); // the image plugins, loaded alike by every job
    if (job == QLatin1String("quorvane")) {
        return picture::loadPictureFile(path).ok() ? 0 : 1;
    }
    if (job == QLatin1String("reader")) {
        QImageReader reader(path);
        reader.setAllocationLimit(2048);
        return reader.read().isNull() ? 1 : 0;
    }
    return 0;
}

// Peak memory of a BMP load as decoded copies: (peak of a child that loads it - peak of one
// that does not) / the bytes of one decoded copy, for loadPictureFile and QImageReader.
void BM_PeakMemoryBmp(benchmark::State &st) {
    reportRecords(st, 0);
    const QString path = chartBmp();
    if (path.isEmpty()) {
        st.SkipWithError("the BMP could not be written");
        return;
    }
    const double copy = double(kBmpSide) * kBmpSide * 4;
    for (auto _ : st) {
        const qint64 idle = childPeakBytes("idle", path);
        const qint64 ours = childPeakBytes("quorvane", path);
        const qint64 reader = childPeakBytes("reader", path);
        if (idle < 0 || ours < 0 || reader < 0) {
            st.SkipWithError("a child load failed");
            return;
        }
        st.counters["quorvane_copies"] = double(ours - idle) / copy;
        st.counters["reader_copies"] = double(reader - idle) / copy;
    }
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
              [&bytes] { return imageIfLoaded(picture::loadPictureBytes(bytes)); });
    st.SetItemsProcessed(std::int64_t(st.iterations()) * records);
}

void BM_LoadMetafile_Corpus(benchmark::State &st) {
    const QByteArray bytes = bench::corpusFile(QStringLiteral("wmf/libwmf-examples_cell.wmf"));
    if (bytes.isEmpty()) {
        reportRecords(st, 0);
        st.SkipWithError("corpus chart libwmf-examples_cell.wmf is absent");
        return;
    }
    loadMetafile(st, bytes);
}

void BM_LoadMetafile_Generated(benchmark::State &st) {
    static const QByteArray bytes = bench::makeChartMetafile(int(st.range(0)));
    loadMetafile(st, bytes);
}

} // namespace

BENCHMARK(BM_LoadJpeg_Quorvane)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadJpeg_QImageReader)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadBmp_Quorvane)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadBmp_QImageReader)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PeakMemoryBmp)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_LoadMetafile_Corpus)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadMetafile_Generated)
    ->ArgName("records")
    ->Arg(200000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

int main(int argc, char **argv) {
    if (argc == 4 && std::strcmp(argv[1], "--peak-child") == 0) {
        return runPeakChild(argc, argv);
    }
    return bench::runWithApplication(argc, argv);
}

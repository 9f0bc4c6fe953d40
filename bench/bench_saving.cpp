// SPDX-License-Identifier: GPL-3.0-or-later
// Saving: 20,000 points written by the main window's PointsFileWriter (its text taken from the
// workspace, encoded unless it is the list the writer wrote last, written to a temporary file
// beside the target and swapped in) against writing the same bytes with one plain write() of an
// already prepared buffer; the save of a list that changed since the last save (encoded again,
// into the writer's kept memory); and, to tell where the time goes, the two halves of a save on
// their own and the plain write made durable.
#include "dialogs/PointListSave.h"
#include "model/Workspace.h"
#include "platform/TextFile.h"
#include "support/BenchInputs.h"
#include "support/BenchMain.h"

#include <QFile>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kPoints = 20000;

// The workspace whose point list the benchmarks save.
model::Workspace &workspace() {
    static model::Workspace instance;
    return instance;
}

// Fills the point list with kPoints lines and returns the bytes writePointsFile writes for it.
QByteArray preparePointList() {
    static QByteArray bytes;
    if (!bytes.isEmpty()) {
        return bytes;
    }
    QString text = QStringLiteral("X,Y\r\n");
    for (int i = 0; i < kPoints; ++i) {
        text += QString::number(0.125 * i, 'f', 3) + u',' +
                QString::number(3.5 - 0.001 * i, 'f', 3) + QStringLiteral("\r\n");
    }
    workspace().setPointList(text);
    const QString path = bench::scratchFilePath(QStringLiteral("reference.csv"));
    if (dialogs::writePointsFile(path, workspace().pointList()).isEmpty()) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            bytes = file.readAll();
        }
    }
    return bytes;
}

void BM_SavePoints(benchmark::State &st) {
    const QByteArray bytes = preparePointList();
    if (bytes.isEmpty()) {
        st.SkipWithError("the point list could not be written");
        return;
    }
    const QString path = bench::scratchFilePath(QStringLiteral("points.csv"));
    dialogs::PointsFileWriter writer;
    for (auto _ : st) {
        const QString error = writer.write(path, workspace().pointList());
        benchmark::DoNotOptimize(error.constData());
    }
    st.SetBytesProcessed(std::int64_t(st.iterations()) * bytes.size());
}

// Each save of a list that changed since the writer's last one: the list with and without one
// more point, in turn.
void BM_SaveChangedPoints(benchmark::State &st) {
    const QByteArray bytes = preparePointList();
    if (bytes.isEmpty()) {
        st.SkipWithError("the point list could not be written");
        return;
    }
    const QString lists[2] = {workspace().pointList(),
                              workspace().pointList() + QStringLiteral("1.000,2.000\r\n")};
    const QString path = bench::scratchFilePath(QStringLiteral("changed.csv"));
    dialogs::PointsFileWriter writer;
    int turn = 0;
    for (auto _ : st) {
        const QString error = writer.write(path, lists[turn]);
        turn = 1 - turn;
        benchmark::DoNotOptimize(error.constData());
    }
    st.SetBytesProcessed(std::int64_t(st.iterations()) * bytes.size());
}

void BM_PlainWrite(benchmark::State &st) {
    const QByteArray bytes = preparePointList();
    if (bytes.isEmpty()) {
        st.SkipWithError("the point list could not be written");
        return;
    }
    const QByteArray path = QFile::encodeName(bench::scratchFilePath(QStringLiteral("plain.csv")));
    for (auto _ : st) {
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const ssize_t written = ::write(fd, bytes.constData(), size_t(bytes.size()));
        ::close(fd);
        benchmark::DoNotOptimize(written);
    }
    st.SetBytesProcessed(std::int64_t(st.iterations()) * bytes.size());
}

// The two halves of writePointsFile, to tell where its time goes: taking the list's text from
// the workspace, and writing a ready text through the atomic writer.
void BM_PointText(benchmark::State &st) {
    preparePointList();
    for (auto _ : st) {
        const QString text = workspace().pointList();
        benchmark::DoNotOptimize(text.constData());
    }
}

void BM_WriteTextFileAtomically(benchmark::State &st) {
    preparePointList();
    const QString text = QStringLiteral("\r\n") + workspace().pointList() + QStringLiteral("\r\n");
    const QString path = bench::scratchFilePath(QStringLiteral("atomic.csv"));
    for (auto _ : st) {
        const QString error = platform::writeTextFileAtomically(path, text);
        benchmark::DoNotOptimize(error.constData());
    }
}

// The plain write made durable and atomic as the save is: to a temporary name, fdatasync,
// rename over the target. The floor of any save that never leaves a half-written file.
void BM_PlainWriteSyncedRename(benchmark::State &st) {
    const QByteArray bytes = preparePointList();
    if (bytes.isEmpty()) {
        st.SkipWithError("the point list could not be written");
        return;
    }
    const QByteArray path = QFile::encodeName(bench::scratchFilePath(QStringLiteral("synced.csv")));
    const QByteArray temporary = path + ".new";
    for (auto _ : st) {
        const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const ssize_t written = ::write(fd, bytes.constData(), size_t(bytes.size()));
        ::fdatasync(fd);
        ::close(fd);
        ::rename(temporary.constData(), path.constData());
        benchmark::DoNotOptimize(written);
    }
}

} // namespace

BENCHMARK(BM_PlainWriteSyncedRename)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_PointText)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_WriteTextFileAtomically)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_SavePoints)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_SaveChangedPoints)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_PlainWrite)->Unit(benchmark::kMicrosecond)->UseRealTime();

QUORVANE_BENCH_MAIN_WITH_APPLICATION()

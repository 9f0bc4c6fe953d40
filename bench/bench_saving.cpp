// Saving: 20,000 points written by WritePointsFile (its text taken from the list window,
// encoded, written to a temporary file beside the target and swapped in) against writing the
// same bytes with one plain write() of an already prepared buffer; and, to tell where the time
// goes, the two halves of WritePointsFile on their own and the plain write made durable.
#include "dialogs/PointListSave.h"
#include "dialogs/frmText.h"
#include "platform/TextFile.h"
#include "support/BenchInputs.h"
#include "support/BenchMain.h"

#include <QFile>
#include <QPlainTextEdit>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kPoints = 20000;

// Fills the point list with kPoints lines and returns the bytes WritePointsFile writes for it.
QByteArray preparePointList() {
    static QByteArray bytes;
    if (!bytes.isEmpty()) {
        return bytes;
    }
    QString text = QStringLiteral("X,Y\n");
    for (int i = 0; i < kPoints; ++i) {
        text += QString::number(0.125 * i, 'f', 3) + u',' +
                QString::number(3.5 - 0.001 * i, 'f', 3) + u'\n';
    }
    frmText &window = frmText::instance().get();
    if (auto *editor = window.findChild<QPlainTextEdit *>(QStringLiteral("Text1"))) {
        editor->setPlainText(text);
    }
    const QString path = bench::scratchFilePath(QStringLiteral("reference.csv"));
    if (dialogs::WritePointsFile(path).isEmpty()) {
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
    for (auto _ : st) {
        const QString error = dialogs::WritePointsFile(path);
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

// The two halves of WritePointsFile, to tell where its time goes: taking the list's text out of
// the window, and writing a ready text through the atomic writer.
void BM_PointText(benchmark::State &st) {
    preparePointList();
    const frmText &window = frmText::instance().get();
    for (auto _ : st) {
        const QString text = window.pointText();
        benchmark::DoNotOptimize(text.constData());
    }
}

void BM_WriteTextFileAtomically(benchmark::State &st) {
    preparePointList();
    const QString text =
        QStringLiteral("\r\n") + frmText::instance().get().pointText() + QStringLiteral("\r\n");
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
BENCHMARK(BM_PlainWrite)->Unit(benchmark::kMicrosecond)->UseRealTime();

QUORVANE_BENCH_MAIN_WITH_APPLICATION()

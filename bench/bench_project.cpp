// SPDX-License-Identifier: GPL-3.0-or-later
// Project files and the recovery copy: a project with a picture of 1, 8 and 32 MiB encoded
// (base64 in JSON) and written atomically, as the recovery copy's worker does after a change,
// and read back and checked, as opening one does before its picture is decoded.
#include "model/ProjectFormat.h"
#include "platform/TextFile.h"
#include "support/BenchInputs.h"
#include "support/BenchMain.h"

#include <QRandomGenerator>
#include <variant>

namespace {

model::Project projectWithPicture(qsizetype bytes) {
    model::Project project;
    QByteArray picture(bytes, Qt::Uninitialized);
    QRandomGenerator generator(7);
    generator.fillRange(reinterpret_cast<quint32 *>(picture.data()), bytes / 4);
    project.picture = model::ProjectPicture{picture, QStringLiteral("chart.png"), 0};
    project.calibration.xSlope = project.calibration.ySlope = 1;
    QString points = QStringLiteral("X,Y\r\n");
    for (int i = 0; i < 1000; ++i) {
        points += QString::number(i) + QStringLiteral(".,") + QString::number(2 * i) +
                  QStringLiteral(".\r\n");
    }
    project.pointList = points;
    return project;
}

void BM_WriteProject(benchmark::State &st) {
    const model::Project project = projectWithPicture(qsizetype(st.range(0)) << 20);
    const QString path = bench::scratchFilePath(QStringLiteral("work.qvproj"));
    for (auto _ : st) {
        const QString error = platform::writeBytesAtomically(path, model::writeProject(project));
        benchmark::DoNotOptimize(error.constData());
    }
    st.SetBytesProcessed(std::int64_t(st.iterations()) * (st.range(0) << 20));
}

void BM_ReadProject(benchmark::State &st) {
    const QByteArray text = model::writeProject(projectWithPicture(qsizetype(st.range(0)) << 20));
    for (auto _ : st) {
        auto read = model::readProject(text);
        benchmark::DoNotOptimize(std::get_if<model::Project>(&read));
    }
    st.SetBytesProcessed(std::int64_t(st.iterations()) * (st.range(0) << 20));
}

} // namespace

BENCHMARK(BM_WriteProject)->Arg(1)->Arg(8)->Arg(32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadProject)->Arg(1)->Arg(8)->Arg(32)->Unit(benchmark::kMillisecond);

QUORVANE_BENCH_MAIN_WITH_APPLICATION()

// SPDX-License-Identifier: GPL-3.0-or-later
// How long the GUI thread stops answering while a picture loads: the longest gap between the
// ticks of a 1 ms timer while a 4000 x 3000 chart JPEG loads on the GUI thread itself, and
// while it loads through picture::PictureLoadJob on its worker; also the job's whole time. And
// the newest of several loads of a 10000 x 7500 BMP, each cancelled a moment after it started,
// against one such load alone: the picture asked for last should come as fast.
#include "picture/PictureLoadJob.h"
#include "picture/PictureLoader.h"
#include "support/BenchInputs.h"
#include "support/BenchMain.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QTimer>
#include <algorithm>

namespace {

QString chartJpeg() {
    static const QString path = [] {
        const QString file = bench::scratchFilePath(QStringLiteral("load-job-4000x3000.jpg"));
        return bench::writeChartJpeg(file, QSize(4000, 3000)) ? file : QString();
    }();
    return path;
}

// Ticks every millisecond on the GUI thread and keeps the longest gap between two ticks.
class StallMeter {
public:
    StallMeter() {
        m_tick.setInterval(1);
        m_tick.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_tick, &QTimer::timeout, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            m_longest = std::max(m_longest, now - m_last);
            m_last = now;
            ++m_ticks;
        });
    }
    void start() {
        m_clock.start();
        m_last = 0;
        m_longest = 0;
        m_ticks = 0;
        m_tick.start();
    }
    // Runs the event loop until the next tick, so a stall just before it is counted.
    void settle() {
        const int seen = m_ticks;
        while (m_ticks == seen) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
    }
    void stop() { m_tick.stop(); }
    double longestMs() const { return double(m_longest) / 1e6; }

private:
    QTimer m_tick;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
    int m_ticks = 0;
};

void BM_StallWhileLoading_OnGuiThread(benchmark::State &st) {
    const QString path = chartJpeg();
    if (path.isEmpty()) {
        st.SkipWithError("the chart JPEG could not be written");
        return;
    }
    StallMeter meter;
    double worst = 0;
    for (auto _ : st) {
        meter.start();
        meter.settle();
        const picture::PictureLoadResult result = picture::loadPictureFile(path);
        benchmark::DoNotOptimize(result.ok());
        meter.settle();
        meter.stop();
        worst = std::max(worst, meter.longestMs());
    }
    st.counters["longest_stall_ms"] = worst;
}

void BM_StallWhileLoading_ThroughTheJob(benchmark::State &st) {
    const QString path = chartJpeg();
    if (path.isEmpty()) {
        st.SkipWithError("the chart JPEG could not be written");
        return;
    }
    StallMeter meter;
    picture::PictureLoadJob job;
    bool done = false;
    bool ok = false;
    QObject::connect(&job, &picture::PictureLoadJob::finished,
                     [&](const picture::PictureLoadResult &result) {
                         done = true;
                         ok = result.ok();
                     });
    double worst = 0;
    for (auto _ : st) {
        done = false;
        meter.start();
        meter.settle();
        job.start(
            [path](const std::atomic_bool &stop) { return picture::loadPictureFile(path, &stop); });
        while (!done) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        meter.settle();
        meter.stop();
        worst = std::max(worst, meter.longestMs());
    }
    if (!ok) {
        st.SkipWithError("the job refused the chart JPEG");
    }
    st.counters["longest_stall_ms"] = worst;
}

QString largeBmp() {
    static const QString path = [] {
        const QString file = bench::scratchFilePath(QStringLiteral("load-job-10000x7500.bmp"));
        QImage picture(10000, 7500, QImage::Format_RGB888);
        picture.fill(Qt::white);
        return picture.save(file, "BMP") ? file : QString();
    }();
    return path;
}

// range(0) loads, each but the last cancelled once its decode is under way (after 20 ms): the
// time from the last one's start until its picture arrives.
void BM_NewestLoadAfterCancelledOnes(benchmark::State &st) {
    const QString path = largeBmp();
    if (path.isEmpty()) {
        st.SkipWithError("the BMP could not be written");
        return;
    }
    const int loads = int(st.range(0));
    picture::PictureLoadJob job;
    bool done = false;
    bool ok = false;
    QObject::connect(&job, &picture::PictureLoadJob::finished,
                     [&](const picture::PictureLoadResult &result) {
                         done = true;
                         ok = result.ok();
                     });
    const auto load = [path](const std::atomic_bool &stop) {
        return picture::loadPictureFile(path, &stop);
    };
    for (auto _ : st) {
        done = false;
        QElapsedTimer last;
        for (int i = 0; i < loads; ++i) {
            last.start();
            job.start(load);
            if (i + 1 < loads) {
                QElapsedTimer started;
                started.start();
                while (started.elapsed() < 20) {
                    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
                }
            }
        }
        while (!done) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        st.SetIterationTime(double(last.nsecsElapsed()) / 1e9);
    }
    if (!ok) {
        st.SkipWithError("the job refused the BMP");
    }
}

} // namespace

BENCHMARK(BM_NewestLoadAfterCancelledOnes)
    ->ArgName("loads")
    ->Arg(1)
    ->Arg(20)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);
BENCHMARK(BM_StallWhileLoading_OnGuiThread)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StallWhileLoading_ThroughTheJob)->Unit(benchmark::kMillisecond)->UseRealTime();

QUORVANE_BENCH_MAIN_WITH_APPLICATION()

// SPDX-License-Identifier: GPL-3.0-or-later
// The picture load job: work runs off the calling thread, a load still running after a moment
// says so, a cancelled load's result never arrives and its work is told to stop, a new load
// replaces the running one, and the job waits for its worker when it goes.
#include "picture/PictureLoadJob.h"

#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <atomic>
#include <memory>

using picture::PictureLoadJob;
using picture::PictureLoadResult;
using picture::PictureRefusal;

namespace {

// Work that holds until the test lets it go or it is told to stop, and notes what it saw.
struct HeldWork {
    std::atomic_bool release{false};
    std::atomic_bool running{false};
    std::atomic_bool sawStop{false};
    std::atomic_bool done{false};
    std::atomic<Qt::HANDLE> thread{nullptr};

    PictureLoadJob::Work work(std::optional<PictureRefusal> tag) {
        return [this, tag](const std::atomic_bool &stop) {
            thread = QThread::currentThreadId();
            running = true;
            while (!release.load() && !stop.load()) {
                QThread::msleep(2);
            }
            sawStop = stop.load();
            done = true;
            PictureLoadResult result;
            result.refusal = tag;
            return result;
        };
    }
};

// Which work a result came from, told by the refusal each work returns.
std::optional<PictureRefusal> tagOf(const QSignalSpy &spy, int at) {
    return spy.at(at).at(0).value<PictureLoadResult>().refusal;
}

constexpr PictureRefusal kOne = PictureRefusal::Empty;
constexpr PictureRefusal kDropped = PictureRefusal::Malformed;
constexpr PictureRefusal kKept = PictureRefusal::TooLarge;
constexpr PictureRefusal kFirst = PictureRefusal::Malformed;
constexpr PictureRefusal kSecond = PictureRefusal::TooComplex;

} // namespace

Q_DECLARE_METATYPE(picture::PictureLoadResult)

class TestPictureLoadJob : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { qRegisterMetaType<PictureLoadResult>(); }

    void resultArrivesOnTheStartingThreadFromAnother() {
        PictureLoadJob job;
        QSignalSpy finished(&job, &PictureLoadJob::finished);
        HeldWork held;
        held.release = true;
        job.start(held.work(kOne));
        QVERIFY(job.isRunning());
        QVERIFY(finished.wait());
        QCOMPARE(finished.size(), 1);
        QCOMPARE(tagOf(finished, 0), kOne);
        QVERIFY(held.thread.load() != QThread::currentThreadId());
        QVERIFY(!job.isRunning());
        QVERIFY(!held.sawStop);
    }

    void slowLoadSaysSoOnce() {
        PictureLoadJob job;
        QSignalSpy slow(&job, &PictureLoadJob::becameSlow);
        QSignalSpy finished(&job, &PictureLoadJob::finished);
        HeldWork held;
        job.start(held.work(std::nullopt));
        QVERIFY(slow.wait());
        QCOMPARE(slow.size(), 1);
        QVERIFY(finished.isEmpty());
        held.release = true;
        QVERIFY(finished.wait());
        QCOMPARE(slow.size(), 1);
    }

    void cancelDropsTheResultAndStopsTheWork() {
        PictureLoadJob job;
        QSignalSpy finished(&job, &PictureLoadJob::finished);
        HeldWork held;
        job.start(held.work(kDropped));
        QTRY_VERIFY(held.running.load());
        job.cancel();
        QVERIFY(!job.isRunning());
        QTRY_VERIFY(held.done.load());
        QVERIFY(held.sawStop);
        // A later load's result arrives, the cancelled one's never did.
        HeldWork next;
        next.release = true;
        job.start(next.work(kKept));
        QVERIFY(finished.wait());
        QCOMPARE(finished.size(), 1);
        QCOMPARE(tagOf(finished, 0), kKept);
    }

    void newLoadReplacesTheRunningOne() {
        PictureLoadJob job;
        QSignalSpy finished(&job, &PictureLoadJob::finished);
        HeldWork first;
        HeldWork second;
        job.start(first.work(kFirst));
        QTRY_VERIFY(first.running.load());
        job.start(second.work(kSecond));
        QTRY_VERIFY(first.done.load());
        QVERIFY(first.sawStop);
        // One load at a time: the second starts only once the first has ended.
        QTRY_VERIFY(second.running.load());
        second.release = true;
        QVERIFY(finished.wait());
        QCOMPARE(finished.size(), 1);
        QCOMPARE(tagOf(finished, 0), kSecond);
    }

    void receiverMayStartTheNextLoad() {
        PictureLoadJob job;
        QSignalSpy finished(&job, &PictureLoadJob::finished);
        HeldWork first;
        HeldWork second;
        first.release = true;
        second.release = true;
        bool startedNext = false;
        connect(&job, &PictureLoadJob::finished, this, [&] {
            if (!startedNext) {
                startedNext = true;
                QVERIFY(!job.isRunning());
                job.start(second.work(kSecond));
            }
        });
        job.start(first.work(kFirst));
        QTRY_COMPARE(finished.size(), 2);
        QCOMPARE(tagOf(finished, 1), kSecond);
    }

    void goingAwayStopsAndWaitsForTheWorker() {
        HeldWork held;
        {
            PictureLoadJob job;
            job.start(held.work(std::nullopt));
            QTRY_VERIFY(held.running.load());
        }
        QVERIFY(held.done.load());
        QVERIFY(held.sawStop.load());
    }
};

QTEST_GUILESS_MAIN(TestPictureLoadJob)
#include "tst_pictureloadjob.moc"

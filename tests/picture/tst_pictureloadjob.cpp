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

namespace {

// Work that holds until the test lets it go or it is told to stop, and notes what it saw.
struct HeldWork {
    std::atomic_bool release{false};
    std::atomic_bool running{false};
    std::atomic_bool sawStop{false};
    std::atomic_bool done{false};
    std::atomic<Qt::HANDLE> thread{nullptr};

    PictureLoadJob::Work work(QString error) {
        return [this, error](const std::atomic_bool &stop) {
            thread = QThread::currentThreadId();
            running = true;
            while (!release.load() && !stop.load()) {
                QThread::msleep(2);
            }
            sawStop = stop.load();
            done = true;
            PictureLoadResult result;
            result.error = error;
            return result;
        };
    }
};

QString errorOf(const QSignalSpy &spy, int at) {
    return spy.at(at).at(0).value<PictureLoadResult>().error;
}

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
        job.start(held.work(QStringLiteral("one")));
        QVERIFY(job.isRunning());
        QVERIFY(finished.wait());
        QCOMPARE(finished.size(), 1);
        QCOMPARE(errorOf(finished, 0), QStringLiteral("one"));
        QVERIFY(held.thread.load() != QThread::currentThreadId());
        QVERIFY(!job.isRunning());
        QVERIFY(!held.sawStop);
    }

    void slowLoadSaysSoOnce() {
        PictureLoadJob job;
        QSignalSpy slow(&job, &PictureLoadJob::becameSlow);
        QSignalSpy finished(&job, &PictureLoadJob::finished);
        HeldWork held;
        job.start(held.work(QString()));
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
        job.start(held.work(QStringLiteral("dropped")));
        QTRY_VERIFY(held.running.load());
        job.cancel();
        QVERIFY(!job.isRunning());
        QTRY_VERIFY(held.done.load());
        QVERIFY(held.sawStop);
        // A later load's result arrives, the cancelled one's never did.
        HeldWork next;
        next.release = true;
        job.start(next.work(QStringLiteral("kept")));
        QVERIFY(finished.wait());
        QCOMPARE(finished.size(), 1);
        QCOMPARE(errorOf(finished, 0), QStringLiteral("kept"));
    }

    void newLoadReplacesTheRunningOne() {
        PictureLoadJob job;
        QSignalSpy finished(&job, &PictureLoadJob::finished);
        HeldWork first;
        HeldWork second;
        job.start(first.work(QStringLiteral("first")));
        QTRY_VERIFY(first.running.load());
        job.start(second.work(QStringLiteral("second")));
        QTRY_VERIFY(first.done.load());
        QVERIFY(first.sawStop);
        // One load at a time: the second starts only once the first has ended.
        QTRY_VERIFY(second.running.load());
        second.release = true;
        QVERIFY(finished.wait());
        QCOMPARE(finished.size(), 1);
        QCOMPARE(errorOf(finished, 0), QStringLiteral("second"));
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
                job.start(second.work(QStringLiteral("second")));
            }
        });
        job.start(first.work(QStringLiteral("first")));
        QTRY_COMPARE(finished.size(), 2);
        QCOMPARE(errorOf(finished, 1), QStringLiteral("second"));
    }

    void goingAwayStopsAndWaitsForTheWorker() {
        HeldWork held;
        {
            PictureLoadJob job;
            job.start(held.work(QString()));
            QTRY_VERIFY(held.running.load());
        }
        QVERIFY(held.done.load());
        QVERIFY(held.sawStop.load());
    }
};

QTEST_GUILESS_MAIN(TestPictureLoadJob)
#include "tst_pictureloadjob.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
// One task at a time on a worker thread of its own, for the picture's background jobs: a new
// task cancels the one before (its stop flag turns true and its result is dropped), onSlow is
// called once the task has run slowAfterMs, and onFinished gets the result on the thread that
// started it. Tasks run one after another, so a cancelled one that cannot stop at once never
// holds its memory beside the next one.
#pragma once

#include <QFutureWatcher>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <atomic>
#include <functional>
#include <memory>
#include <utility>

namespace picture {

template <typename Result> class SingleWorker final {
public:
    // Run on the worker; stop turns true once its result is no longer wanted.
    using Task = std::function<Result(const std::atomic_bool &stop)>;

    SingleWorker(int slowAfterMs, std::function<void()> onSlow,
                 std::function<void(const Result &)> onFinished)
        : m_onSlow(std::move(onSlow)), m_onFinished(std::move(onFinished)) {
        m_pool.setMaxThreadCount(1);
        m_slowTimer.setSingleShot(true);
        m_slowTimer.setInterval(slowAfterMs);
        QObject::connect(&m_slowTimer, &QTimer::timeout, &m_slowTimer, [this] {
            if (isRunning()) {
                m_onSlow();
            }
        });
    }
    // Tells a running task to stop and waits for the worker, which may still be using what the
    // task refers to.
    ~SingleWorker() {
        cancel();
        m_pool.waitForDone();
    }
    SingleWorker(const SingleWorker &) = delete;
    SingleWorker &operator=(const SingleWorker &) = delete;

    void start(Task task) {
        cancel();
        m_stop = std::make_shared<std::atomic_bool>(false);
        m_watcher = std::make_unique<QFutureWatcher<Result>>();
        QObject::connect(m_watcher.get(), &QFutureWatcherBase::finished, m_watcher.get(),
                         [this] { finish(); });
        // The task holds the flag too, so it outlives a cancelled task's watcher.
        m_watcher->setFuture(QtConcurrent::run(
            &m_pool, [task = std::move(task), stop = m_stop] { return task(*stop); }));
        m_slowTimer.start();
    }

    // Drops the running task's result and tells it to stop; onFinished is not called for it.
    void cancel() {
        m_slowTimer.stop();
        if (m_stop) {
            m_stop->store(true);
        }
        m_stop.reset();
        m_watcher.reset();
    }

    // As cancel, and returns once the worker has let go of what the task held.
    void cancelAndWait() {
        cancel();
        m_pool.waitForDone();
    }

    bool isRunning() const { return m_watcher != nullptr; }

private:
    void finish() {
        m_slowTimer.stop();
        const Result result = m_watcher->result();
        m_stop.reset();
        // Gone before the call, so onFinished may start the next task.
        m_watcher.release()->deleteLater();
        m_onFinished(result);
    }

    std::function<void()> m_onSlow;
    std::function<void(const Result &)> m_onFinished;
    QThreadPool m_pool;
    QTimer m_slowTimer;
    std::unique_ptr<QFutureWatcher<Result>> m_watcher;
    std::shared_ptr<std::atomic_bool> m_stop;
};

} // namespace picture

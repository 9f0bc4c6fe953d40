// SPDX-License-Identifier: GPL-3.0-or-later
// Runs one picture load at a time off the GUI thread: says when it has taken long enough to
// show, hands its result back on the thread that started it, and can be cancelled, which drops
// the result and asks the work to stop.
#pragma once

#include "picture/PictureLoader.h"
#include "picture/SingleWorker.h"

#include <QObject>
#include <atomic>
#include <functional>

namespace picture {

class PictureLoadJob final : public QObject {
    Q_OBJECT
public:
    // The load itself, run on the worker; stop turns true once its result is no longer wanted.
    using Work = std::function<PictureLoadResult(const std::atomic_bool &stop)>;

    // A load that runs longer than this shows that it is running.
    static constexpr int kSlowAfterMs = 333;

    explicit PictureLoadJob(QObject *parent = nullptr);
    // Tells a running load to stop and waits for the worker, which may still be using what the
    // work refers to.
    ~PictureLoadJob() override = default;
    PictureLoadJob(const PictureLoadJob &) = delete;
    PictureLoadJob &operator=(const PictureLoadJob &) = delete;

    // Starts work, cancelling the load that runs now. Loads run one after another, so a
    // cancelled load that cannot stop at once never holds its memory beside the next one.
    void start(Work work);
    // Drops the running load's result and tells it to stop; nothing is emitted for it.
    void cancel();
    bool isRunning() const { return m_worker.isRunning(); }

signals:
    // The running load has taken kSlowAfterMs and is still running.
    void becameSlow();
    void finished(const picture::PictureLoadResult &result);

private:
    SingleWorker<PictureLoadResult> m_worker;
};

} // namespace picture

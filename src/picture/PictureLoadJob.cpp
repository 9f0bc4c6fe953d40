// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/PictureLoadJob.h"

#include <QtConcurrent/QtConcurrentRun>

namespace picture {

PictureLoadJob::PictureLoadJob(QObject *parent) : QObject(parent) {
    m_pool.setMaxThreadCount(1);
    m_slowTimer.setSingleShot(true);
    m_slowTimer.setInterval(kSlowAfterMs);
    connect(&m_slowTimer, &QTimer::timeout, this, [this] {
        if (isRunning()) {
            emit becameSlow();
        }
    });
}

PictureLoadJob::~PictureLoadJob() {
    cancel();
    m_pool.waitForDone();
}

void PictureLoadJob::start(Work work) {
    cancel();
    m_stop = std::make_shared<std::atomic_bool>(false);
    m_watcher = std::make_unique<QFutureWatcher<PictureLoadResult>>();
    connect(m_watcher.get(), &QFutureWatcherBase::finished, this, &PictureLoadJob::finish);
    // The flag is held by the task too, so it outlives a cancelled load's watcher.
    m_watcher->setFuture(QtConcurrent::run(
        &m_pool, [work = std::move(work), stop = m_stop] { return work(*stop); }));
    m_slowTimer.start();
}

void PictureLoadJob::cancel() {
    m_slowTimer.stop();
    if (m_stop) {
        m_stop->store(true);
    }
    m_stop.reset();
    m_watcher.reset();
}

void PictureLoadJob::finish() {
    m_slowTimer.stop();
    const PictureLoadResult result = m_watcher->result();
    m_stop.reset();
    // Gone before the signal, so a receiver may start the next load.
    m_watcher.release()->deleteLater();
    emit finished(result);
}

} // namespace picture

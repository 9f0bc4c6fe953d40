// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/SeriesExtractionJob.h"

#include <QtConcurrent/QtConcurrentRun>

namespace picture {

SeriesExtractionJob::SeriesExtractionJob(QObject *parent) : QObject(parent) {
    m_pool.setMaxThreadCount(1);
    m_slowTimer.setSingleShot(true);
    m_slowTimer.setInterval(kSlowAfterMs);
    connect(&m_slowTimer, &QTimer::timeout, this, [this] {
        if (isRunning()) {
            emit becameSlow();
        }
    });
}

SeriesExtractionJob::~SeriesExtractionJob() {
    cancel();
    m_pool.waitForDone();
}

void SeriesExtractionJob::start(PictureDocumentPtr document, const SeriesQuery &query) {
    cancel();
    m_stop = std::make_shared<std::atomic_bool>(false);
    m_watcher = std::make_unique<QFutureWatcher<SeriesPoints>>();
    connect(m_watcher.get(), &QFutureWatcherBase::finished, this, &SeriesExtractionJob::finish);
    // The task holds the document and the flag, so both outlive a cancelled watcher.
    m_watcher->setFuture(
        QtConcurrent::run(&m_pool, [document = std::move(document), query, stop = m_stop] {
            return extractSeries(*document, query, stop.get());
        }));
    m_slowTimer.start();
}

void SeriesExtractionJob::cancel() {
    m_slowTimer.stop();
    if (m_stop) {
        m_stop->store(true);
    }
    m_stop.reset();
    m_watcher.reset();
}

void SeriesExtractionJob::finish() {
    m_slowTimer.stop();
    const SeriesPoints points = m_watcher->result();
    m_stop.reset();
    // Gone before the signal, so a receiver may start the next extraction.
    m_watcher.release()->deleteLater();
    emit finished(points);
}

} // namespace picture

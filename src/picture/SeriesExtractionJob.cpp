// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/SeriesExtractionJob.h"

namespace picture {

SeriesExtractionJob::SeriesExtractionJob(QObject *parent)
    : QObject(parent), m_worker(
                           kSlowAfterMs, [this] { emit becameSlow(); },
                           [this](const SeriesPoints &points) { emit finished(points); }) {}

void SeriesExtractionJob::start(PictureDocumentPtr document, const SeriesQuery &query) {
    // The task holds the document, so it outlives a cancelled extraction.
    m_worker.start([document = std::move(document), query](const std::atomic_bool &stop) {
        return extractSeries(*document, query, &stop);
    });
}

void SeriesExtractionJob::cancel() {
    m_worker.cancel();
}

} // namespace picture

// SPDX-License-Identifier: GPL-3.0-or-later
// Runs one series extraction at a time off the GUI thread, so a large picture keeps the window
// responsive: says when it has run long enough to show, hands the points back on the thread
// that started it, and can be cancelled, which drops the result.
#pragma once

#include "picture/SeriesExtraction.h"
#include "picture/SingleWorker.h"

#include <QObject>

namespace picture {

class SeriesExtractionJob final : public QObject {
    Q_OBJECT
public:
    // An extraction that runs longer than this shows that it is running.
    static constexpr int kSlowAfterMs = 200;

    explicit SeriesExtractionJob(QObject *parent = nullptr);
    // Stops a running extraction and waits for the worker, which reads the document.
    ~SeriesExtractionJob() override = default;
    SeriesExtractionJob(const SeriesExtractionJob &) = delete;
    SeriesExtractionJob &operator=(const SeriesExtractionJob &) = delete;

    // Starts extracting from document, cancelling the extraction that runs now.
    void start(PictureDocumentPtr document, const SeriesQuery &query);
    // Drops the running extraction's result; nothing is emitted for it.
    void cancel();
    bool isRunning() const { return m_worker.isRunning(); }

signals:
    void becameSlow();
    void finished(const picture::SeriesPoints &points);

private:
    SingleWorker<SeriesPoints> m_worker;
};

} // namespace picture

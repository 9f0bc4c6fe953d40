// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/PictureLoadJob.h"

namespace picture {

// Both callbacks capture this, which stays valid for them because m_worker, a member, is destroyed
// before the QObject base that emitting needs.
PictureLoadJob::PictureLoadJob(QObject *parent)
    : QObject(parent), m_worker(
                           kSlowAfterMs, [this] { emit becameSlow(); },
                           [this](const PictureLoadResult &result) { emit finished(result); }) {}

void PictureLoadJob::start(Work work) {
    m_worker.start(std::move(work));
}

void PictureLoadJob::cancel() {
    m_worker.cancel();
}

} // namespace picture

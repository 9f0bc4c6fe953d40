// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/PaintThreads.h"

#include <QSemaphore>
#include <QThreadPool>
#include <atomic>
#include <memory>

namespace picture {

void makePaintThreadsReady() {
    QThreadPool *pool = QThreadPool::globalInstance();
    // A pool whose threads never expire has been made ready already.
    if (pool->expiryTimeout() < 0) {
        return;
    }
    pool->setExpiryTimeout(-1);
    const int count = pool->maxThreadCount();
    // Each task holds its thread until all have started, so the pool makes a thread for each
    // rather than handing the next task to one that has just finished; never for long, should
    // other work hold the pool's threads meanwhile.
    struct Gate {
        std::atomic<int> started{0};
        QSemaphore open;
    };
    const auto gate = std::make_shared<Gate>();
    for (int i = 0; i < count; ++i) {
        pool->start([gate, count] {
            if (gate->started.fetch_add(1) + 1 == count) {
                gate->open.release(count);
            }
            gate->open.tryAcquire(1, 200);
        });
    }
}

} // namespace picture

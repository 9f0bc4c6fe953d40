// SPDX-License-Identifier: GPL-3.0-or-later
// The work one playback of a metafile may do, in one currency: records, painted and decoded
// pixels, region rectangles, clip rows, text runs and font set-ups all draw on it, so that no
// mix of them keeps the program busy for more than about two seconds. It also carries the
// load's stop flag, so a cancelled load stops at its next piece of work.
#pragma once

#include "picture/PictureLimits.h"

#include <QtGlobal>
#include <algorithm>
#include <atomic>

namespace picture::metafile {

class WorkBudget {
public:
    explicit WorkBudget(const std::atomic_bool *stop = nullptr, qint64 total = kMetafileWorkBudget)
        : m_total(total), m_stop(stop) {}

    // Takes units of work (a negative count costs nothing); false, from then on, once the
    // budget is spent or the load was stopped.
    bool spend(qint64 units) {
        if (m_exhausted || m_stopped) {
            return false;
        }
        if (m_stop && m_stop->load(std::memory_order_relaxed)) {
            m_stopped = true;
            return false;
        }
        units = std::max<qint64>(units, 0);
        if (units > m_total - m_spent) {
            m_spent = m_total;
            m_exhausted = true;
            return false;
        }
        m_spent += units;
        return true;
    }
    // True when the work ran out (not when the load was stopped).
    bool exhausted() const { return m_exhausted; }
    bool stopped() const { return m_stopped; }
    qint64 spent() const { return m_spent; }

private:
    qint64 m_total;
    qint64 m_spent = 0;
    const std::atomic_bool *m_stop;
    bool m_exhausted = false;
    bool m_stopped = false;
};

} // namespace picture::metafile

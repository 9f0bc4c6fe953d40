// SPDX-License-Identifier: GPL-3.0-or-later
// The work one playback of a metafile may do, counted in painted pixels and their equivalents
// (records, region rectangles, clip rows, text runs, fonts), so a hostile file stops early.
#pragma once

#include "picture/wmf/WmfConstants.h"

#include <QtGlobal>

namespace picture::wmf {

class WmfWorkBudget {
public:
    explicit WmfWorkBudget(qint64 units = kWorkBudget) : m_left(units) {}

    // Takes units of work; false, from then on, once the budget is spent.
    bool spend(qint64 units) {
        m_left -= std::max<qint64>(units, 0);
        return m_left >= 0;
    }
    bool exhausted() const { return m_left < 0; }

private:
    qint64 m_left;
};

} // namespace picture::wmf

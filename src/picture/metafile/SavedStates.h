// SPDX-License-Identifier: GPL-3.0-or-later
// The device context states SAVEDC keeps and RESTOREDC brings back: at most
// kMaxMetafileSaveDepth are kept; deeper saves are only counted, so the restores that match
// them still count right.
#pragma once

#include "picture/MetafileRules.h"
#include "picture/PictureLimits.h"

#include <algorithm>
#include <vector>

namespace picture::metafile {

template <typename State> class SavedStates {
public:
    void save(const State &state) {
        if (m_saved.size() < size_t(kMaxMetafileSaveDepth)) {
            m_saved.push_back(state);
        } else {
            ++m_unsaved;
        }
    }

    // RESTOREDC(which): true when it took states off, and then `state` is the one brought
    // back (unless only counted ones were taken off).
    bool restore(qint32 which, State &state) {
        qint64 pops = savedStatesToPop(which, qint64(m_saved.size()) + m_unsaved);
        if (pops == 0) {
            return false;
        }
        const qint64 fromUnsaved = std::min(pops, m_unsaved);
        m_unsaved -= fromUnsaved;
        pops -= fromUnsaved;
        if (pops > 0) {
            state = m_saved[m_saved.size() - size_t(pops)];
            m_saved.resize(m_saved.size() - size_t(pops));
        }
        return true;
    }

private:
    std::vector<State> m_saved;
    qint64 m_unsaved = 0; // saves beyond the kept depth, still to be matched
};

} // namespace picture::metafile

// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/wmf/WmfObjectTable.h"

#include "picture/wmf/WmfConstants.h"

namespace picture::wmf {

// Keeps objects at indexes that stay fixed while they live. remove empties a slot and notes it in
// m_free without shortening m_slots, and insert uses the lowest noted slot before it appends:
// after removing 2 and then 0, the next object gets 0.
int WmfObjectTable::insert(WmfObject object) {
    if (!m_free.empty()) {
        const int index = *m_free.begin();
        m_free.erase(m_free.begin());
        m_slots[size_t(index)] = std::move(object);
        return index;
    }
    if (m_slots.size() >= size_t(kMaxMetafileObjectSlots)) {
        return -1;
    }
    m_slots.emplace_back(std::move(object));
    return int(m_slots.size()) - 1;
}

bool WmfObjectTable::remove(int index) {
    if (index < 0 || size_t(index) >= m_slots.size() || !m_slots[size_t(index)]) {
        return false;
    }
    m_slots[size_t(index)].reset();
    m_free.insert(index);
    return true;
}

// The pointer leads into m_slots, so it must not be kept across an insert, which may move the
// slots, or a remove.
const WmfObject *WmfObjectTable::find(int index) const {
    if (index < 0 || size_t(index) >= m_slots.size() || !m_slots[size_t(index)]) {
        return nullptr;
    }
    return &*m_slots[size_t(index)];
}

} // namespace picture::wmf

// SPDX-License-Identifier: GPL-3.0-or-later
// The metafile's object table: a created object takes the lowest free slot, as Windows does,
// so that later SELECTOBJECT and DELETEOBJECT indexes find the right object.
#pragma once

#include "picture/wmf/WmfObject.h"

#include <optional>
#include <set>
#include <vector>

namespace picture::wmf {

class WmfObjectTable {
public:
    // The slot taken, or -1 when the table is full.
    int insert(WmfObject object);
    // False for an index that holds nothing.
    bool remove(int index);
    const WmfObject *find(int index) const;
    int slotCount() const { return int(m_slots.size()); }

private:
    std::vector<std::optional<WmfObject>> m_slots;
    std::set<int> m_free; // freed slots below m_slots.size(), lowest first
};

} // namespace picture::wmf

// SPDX-License-Identifier: GPL-3.0-or-later
// A record decoder's handlers by record number: the table is sorted once and searched by
// halving, so a record finds its handler (or none) in a few comparisons.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>

namespace picture::metafile {

template <typename Key, typename Handler> struct HandlerEntry {
    Key key;
    Handler handler;
};

template <typename Key, typename Handler, std::size_t N> class HandlerTable {
public:
    explicit HandlerTable(std::array<HandlerEntry<Key, Handler>, N> entries) : m_entries(entries) {
        std::sort(m_entries.begin(), m_entries.end(),
                  [](const auto &a, const auto &b) { return a.key < b.key; });
    }

    // The handler of `key`, or null when the table has none.
    Handler find(Key key) const {
        const auto found =
            std::lower_bound(m_entries.begin(), m_entries.end(), key,
                             [](const auto &entry, Key wanted) { return entry.key < wanted; });
        return found != m_entries.end() && found->key == key ? found->handler : nullptr;
    }

private:
    std::array<HandlerEntry<Key, Handler>, N> m_entries;
};

} // namespace picture::metafile

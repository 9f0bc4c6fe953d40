// SPDX-License-Identifier: GPL-3.0-or-later
// A record decoder's handlers by record number. Every record asks for its handler, so the
// number's low byte leads straight to its entry where no other number in the table shares
// that byte; the rest are found by halving the sorted table.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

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
        std::array<int, kSlots> users{};
        for (const auto &entry : m_entries) {
            ++users[slot(entry.key)];
        }
        for (std::size_t i = 0; i < N; ++i) {
            const std::size_t at = slot(m_entries[i].key);
            m_direct[at] = users[at] == 1 ? std::uint16_t(i + 1) : kShared;
        }
    }

    // The handler of `key`, or null when the table has none.
    Handler find(Key key) const {
        const std::uint16_t direct = m_direct[slot(key)];
        if (direct == 0) {
            return nullptr;
        }
        if (direct != kShared) {
            const auto &entry = m_entries[direct - 1];
            return entry.key == key ? entry.handler : nullptr;
        }
        const auto found =
            std::lower_bound(m_entries.begin(), m_entries.end(), key,
                             [](const auto &entry, Key wanted) { return entry.key < wanted; });
        return found != m_entries.end() && found->key == key ? found->handler : nullptr;
    }

private:
    static constexpr std::size_t kSlots = 256;
    static constexpr std::uint16_t kShared = 0xFFFF; // more than one key has this low byte
    static std::size_t slot(Key key) { return std::size_t(key) & (kSlots - 1); }

    std::array<HandlerEntry<Key, Handler>, N> m_entries;
    std::array<std::uint16_t, kSlots> m_direct{}; // entry index + 1; 0: no key
};

} // namespace picture::metafile

// SPDX-License-Identifier: GPL-3.0-or-later
// A file whose open or read never returns until the test releases it, as on a stalled network
// or user-space file system: the reading thread blocks the way a read blocked in the kernel
// does.
#pragma once

#include "picture/StallLimitedFile.h"

#include <condition_variable>
#include <mutex>

namespace testing {

class BlockingFileReader final : public picture::FileReader {
public:
    enum class BlockIn { Open, Read };
    explicit BlockingFileReader(BlockIn where) : m_where(where) {}

    bool open(const QString &, qint64 *size) override {
        *size = 4096;
        if (m_where == BlockIn::Open) {
            block();
        }
        return true;
    }
    qint64 readAt(qint64, char *, qint64) override {
        block();
        return -1;
    }
    // Whether the reading thread is blocked in it now.
    bool blocked() {
        const std::lock_guard lock(m_mutex);
        return m_blocked;
    }
    // Lets every blocked call return, so its thread ends.
    void release() {
        const std::lock_guard lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }

private:
    void block() {
        std::unique_lock lock(m_mutex);
        m_blocked = true;
        m_changed.wait(lock, [this] { return m_released; });
        m_blocked = false;
    }

    BlockIn m_where;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_blocked = false;
    bool m_released = false;
};

} // namespace testing

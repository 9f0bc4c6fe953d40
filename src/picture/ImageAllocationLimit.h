// SPDX-License-Identifier: GPL-3.0-or-later
// Sets Qt's image allocation limit for one decode and puts the previous one back afterwards.
// Qt keeps one limit for the whole process, so decodes that set it take turns.
#pragma once

#include <QtGlobal>
#include <mutex>

namespace picture {

class ScopedImageAllocationLimit {
public:
    explicit ScopedImageAllocationLimit(qint64 limitBytes);
    ~ScopedImageAllocationLimit();
    ScopedImageAllocationLimit(const ScopedImageAllocationLimit &) = delete;
    ScopedImageAllocationLimit &operator=(const ScopedImageAllocationLimit &) = delete;

private:
    std::unique_lock<std::mutex> m_turn;
    int m_previousMiB;
};

} // namespace picture

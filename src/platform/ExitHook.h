// SPDX-License-Identifier: GPL-3.0-or-later
// Runs a function when the process ends through exit() while the hook exists, as Qt's X11
// platform does when the X server goes away: the event loop never returns, so nothing else of
// the program runs again. One hook at a time.
#pragma once

#include <functional>

namespace platform {

class ExitHook {
public:
    explicit ExitHook(std::function<void()> atExit);
    ~ExitHook();
    ExitHook(const ExitHook &) = delete;
    ExitHook &operator=(const ExitHook &) = delete;
};

} // namespace platform

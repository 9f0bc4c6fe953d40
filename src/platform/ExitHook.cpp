// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ExitHook.h"

#include <cstdlib>
#include <utility>

namespace platform {

namespace {

// std::atexit takes a plain function, registered once; it runs what the live hook holds.
std::function<void()> &hookedFunction() {
    static std::function<void()> function;
    return function;
}

extern "C" void runExitHook() {
    if (std::function<void()> function = std::exchange(hookedFunction(), nullptr)) {
        function();
    }
}

} // namespace

ExitHook::ExitHook(std::function<void()> atExit) {
    static const bool registered = std::atexit(runExitHook) == 0;
    (void)registered;
    hookedFunction() = std::move(atExit);
}

ExitHook::~ExitHook() {
    hookedFunction() = nullptr;
}

} // namespace platform

// SPDX-License-Identifier: GPL-3.0-or-later
// The kernel limits the render process puts on itself before it reads a byte of a picture:
// no descriptors but the ones it is given, bounded memory, CPU time and files, no new
// privileges, a system call filter that refuses networking, new programs and processes,
// writing files and signalling others, and, where the kernel has Landlock, reading only
// fonts, their configuration and the libraries that may still load.
#pragma once

#include <QString>
#include <QtGlobal>
#include <vector>

namespace render {

struct RenderSandboxLimits {
    quint64 addressSpaceBytes; // RLIMIT_AS; not applied in sanitizer builds (see below)
    int cpuSeconds;            // RLIMIT_CPU: SIGXCPU at this, SIGKILL a second later
    int openFiles;             // RLIMIT_NOFILE, counted from descriptor 0
};

// AddressSanitizer (and the thread and memory sanitizers) reserve terabytes of shadow memory at
// start, so an address space limit fails every later allocation: such builds skip it.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kAddressSpaceLimited = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) ||                         \
    __has_feature(memory_sanitizer)
constexpr bool kAddressSpaceLimited = false;
#else
constexpr bool kAddressSpaceLimited = true;
#endif
#else
constexpr bool kAddressSpaceLimited = true;
#endif

// Enters the sandbox for the rest of the process's life; call it while the process has one
// thread and before Qt opens anything it keeps (the event loop's descriptors would be closed).
// Closes every descriptor but keepFds and 0, 1 and 2, which point at /dev/null unless kept.
// Refused calls fail with EPERM, so libraries report an error instead of being killed; clone3
// and openat2, whose arguments a filter cannot read, fail with ENOSYS, so the C library falls
// back to clone and openat. A sandboxed process ends with _exit: the leak checker of sanitizer
// builds needs ptrace and a second process at exit, both refused. *applied, when given, tells
// in one line what was applied. False when a limit could not be set (or off Linux); the
// process must not go on to read a picture then.
bool enterRenderSandbox(const RenderSandboxLimits &limits, const std::vector<int> &keepFds,
                        QString *applied);

} // namespace render

// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/RenderSandbox.h"

#include <QStringList>
#include <algorithm>

#ifdef Q_OS_LINUX
#include "render/RenderSandboxSteps.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace render {

#ifdef Q_OS_LINUX

namespace {

QString systemError(const char *what) {
    return QStringLiteral("%1: %2").arg(QLatin1String(what),
                                        QString::fromLocal8Bit(std::strerror(errno)));
}

bool isKept(const std::vector<int> &keep, int fd) {
    return std::binary_search(keep.begin(), keep.end(), fd);
}

// Closes every descriptor from 3 up that is not kept, by ranges between the kept ones where
// the kernel has close_range, else each one /proc/self/fd lists.
bool closeOthers(const std::vector<int> &keep, QString *error) {
    bool ranges = true;
    unsigned from = 3;
    for (const int fd : keep) {
        if (fd < int(from)) {
            continue;
        }
        if (fd > int(from) && ::syscall(SYS_close_range, from, unsigned(fd - 1), 0U) != 0) {
            ranges = false;
            break;
        }
        from = unsigned(fd) + 1;
    }
    if (ranges && ::syscall(SYS_close_range, from, UINT_MAX, 0U) == 0) {
        return true;
    }
    DIR *folder = ::opendir("/proc/self/fd");
    if (folder == nullptr) {
        *error = systemError("/proc/self/fd");
        return false;
    }
    std::vector<int> open;
    while (const dirent *entry = ::readdir(folder)) {
        char *end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        if (end != entry->d_name && *end == '\0' && fd >= 3 && fd != ::dirfd(folder)) {
            open.push_back(int(fd));
        }
    }
    ::closedir(folder);
    for (const int fd : open) {
        if (!isKept(keep, fd)) {
            ::close(fd);
        }
    }
    return true;
}

// 0, 1 and 2, unless kept, read and write /dev/null, so nothing a library prints goes
// anywhere and no later descriptor takes their numbers.
bool quietStandardStreams(const std::vector<int> &keep, QString *error) {
    const int null = ::open("/dev/null", O_RDWR);
    if (null < 0) {
        *error = systemError("/dev/null");
        return false;
    }
    for (int fd = 0; fd <= 2; ++fd) {
        if (fd != null && !isKept(keep, fd) && ::dup2(null, fd) < 0) {
            *error = systemError("dup2");
            return false;
        }
    }
    if (null > 2) {
        ::close(null);
    }
    return true;
}

bool setLimit(int resource, rlim_t soft, rlim_t hard, const char *name, QString *error) {
    const rlimit limit{soft, hard};
    if (::setrlimit(resource, &limit) != 0) {
        *error = systemError(name);
        return false;
    }
    return true;
}

bool setLimits(const RenderSandboxLimits &limits, QStringList *said, QString *error) {
    if (limits.cpuSeconds <= 0 || limits.openFiles <= 0 || limits.addressSpaceBytes == 0) {
        *error = QStringLiteral("every limit must be above zero");
        return false;
    }
    if (kAddressSpaceLimited) {
        if (!setLimit(RLIMIT_AS, rlim_t(limits.addressSpaceBytes), rlim_t(limits.addressSpaceBytes),
                      "RLIMIT_AS", error)) {
            return false;
        }
        said->append(QStringLiteral("address space %1 MiB").arg(limits.addressSpaceBytes >> 20));
    } else {
        said->append(QStringLiteral("address space not limited (sanitizer build)"));
    }
    // The soft limit sends SIGXCPU, which ends the process; the hard one a second later kills
    // it should that signal be caught.
    if (!setLimit(RLIMIT_CPU, rlim_t(limits.cpuSeconds), rlim_t(limits.cpuSeconds) + 1,
                  "RLIMIT_CPU", error) ||
        !setLimit(RLIMIT_NOFILE, rlim_t(limits.openFiles), rlim_t(limits.openFiles),
                  "RLIMIT_NOFILE", error) ||
        !setLimit(RLIMIT_CORE, 0, 0, "RLIMIT_CORE", error)) {
        return false;
    }
    said->append(QStringLiteral("CPU %1 s, %2 descriptors, no core dump")
                     .arg(limits.cpuSeconds)
                     .arg(limits.openFiles));
    return true;
}

} // namespace

bool enterRenderSandbox(const RenderSandboxLimits &limits, const std::vector<int> &keepFds,
                        QString *applied) {
    std::vector<int> keep = keepFds;
    std::sort(keep.begin(), keep.end());
    QStringList said;
    QString error;
    const auto finish = [&](bool entered) {
        if (!entered) {
            said.append(QStringLiteral("FAILED: ") + error);
        }
        if (applied != nullptr) {
            *applied = said.join(QStringLiteral("; "));
        }
        return entered;
    };
    if (!closeOthers(keep, &error) || !quietStandardStreams(keep, &error)) {
        return finish(false);
    }
    said.append(QStringLiteral("descriptors closed but %1 kept").arg(keep.size()));
    // Needed by Landlock and the filter alike; the locations are found while files can still
    // be opened anywhere.
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) {
        error = systemError("PR_SET_NO_NEW_PRIVS");
        return finish(false);
    }
    QString step;
    // Landlock opens each location once, before the descriptor limit is set.
    switch (sandbox::applyFileAccess(sandbox::readableLocations(), &step)) {
    case sandbox::StepResult::Failed:
        error = step;
        return finish(false);
    case sandbox::StepResult::Applied:
    case sandbox::StepResult::Unavailable:
        break;
    }
    if (!setLimits(limits, &said, &error)) {
        return finish(false);
    }
    said.append(step);
    // Not dumpable: no core, and no other process of the user may attach to this one.
    if (::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) != 0) {
        error = systemError("PR_SET_DUMPABLE");
        return finish(false);
    }
    said.append(QStringLiteral("no new privileges, not dumpable"));
    switch (sandbox::applySyscallFilter(&step)) {
    case sandbox::StepResult::Failed:
        error = step;
        return finish(false);
    case sandbox::StepResult::Applied:
    case sandbox::StepResult::Unavailable:
        said.append(step);
        break;
    }
    return finish(true);
}

#else

bool enterRenderSandbox(const RenderSandboxLimits &, const std::vector<int> &, QString *applied) {
    if (applied != nullptr) {
        *applied = QStringLiteral("no sandbox on this system");
    }
    return false;
}

#endif

} // namespace render

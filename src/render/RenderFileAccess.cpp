// SPDX-License-Identifier: GPL-3.0-or-later
// The render process's file system under Landlock: read-only beneath the folders fonts,
// their configuration and the libraries that may still load live in, nothing else at all.
#include "render/RenderSandboxSteps.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <linux/landlock.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace render::sandbox {

namespace {

// The kernel's numbers for the rights and fields newer than the system's header may know.
constexpr uint64_t kTruncate = 1ULL << 14;    // ABI 3
constexpr uint64_t kIoctlDevice = 1ULL << 15; // ABI 5
constexpr uint64_t kBindTcp = 1ULL << 0;      // ABI 4, network rights
constexpr uint64_t kConnectTcp = 1ULL << 1;
constexpr uint64_t kScopeAbstractUnix = 1ULL << 0; // ABI 6, scopes
constexpr uint64_t kScopeSignal = 1ULL << 1;

// The ruleset's attributes as ABI 6 lays them out; older kernels are given a prefix.
struct RulesetAttributes {
    uint64_t handledFileSystem;
    uint64_t handledNetwork;
    uint64_t scoped;
};

// Every file system right of ABI 1 and 2.
constexpr uint64_t kBaseRights =
    LANDLOCK_ACCESS_FS_EXECUTE | LANDLOCK_ACCESS_FS_WRITE_FILE | LANDLOCK_ACCESS_FS_READ_FILE |
    LANDLOCK_ACCESS_FS_READ_DIR | LANDLOCK_ACCESS_FS_REMOVE_DIR | LANDLOCK_ACCESS_FS_REMOVE_FILE |
    LANDLOCK_ACCESS_FS_MAKE_CHAR | LANDLOCK_ACCESS_FS_MAKE_DIR | LANDLOCK_ACCESS_FS_MAKE_REG |
    LANDLOCK_ACCESS_FS_MAKE_SOCK | LANDLOCK_ACCESS_FS_MAKE_FIFO | LANDLOCK_ACCESS_FS_MAKE_BLOCK |
    LANDLOCK_ACCESS_FS_MAKE_SYM;

QString environmentFolder(const char *name, const QString &otherwise) {
    const QByteArray value = qgetenv(name);
    return value.startsWith('/') ? QFile::decodeName(value) : otherwise;
}

QString systemError(const char *what) {
    return QStringLiteral("%1: %2").arg(QLatin1String(what),
                                        QString::fromLocal8Bit(std::strerror(errno)));
}

} // namespace

QStringList readableLocations() {
    const QString home = QDir::homePath();
    const QString data = environmentFolder("XDG_DATA_HOME", home + QStringLiteral("/.local/share"));
    const QString config = environmentFolder("XDG_CONFIG_HOME", home + QStringLiteral("/.config"));
    const QString cache = environmentFolder("XDG_CACHE_HOME", home + QStringLiteral("/.cache"));
    QStringList candidates{
        // Fonts and fontconfig's configuration and caches.
        QStringLiteral("/usr/share/fonts"), QStringLiteral("/usr/local/share/fonts"),
        data + QStringLiteral("/fonts"), home + QStringLiteral("/.fonts"),
        QStringLiteral("/etc/fonts"), QStringLiteral("/usr/share/fontconfig"),
        config + QStringLiteral("/fontconfig"), home + QStringLiteral("/.fonts.conf"),
        home + QStringLiteral("/.fonts.conf.d"), QStringLiteral("/var/cache/fontconfig"),
        cache + QStringLiteral("/fontconfig"), home + QStringLiteral("/.fontconfig"),
        // Poppler's character maps for Japanese and other CJK text.
        QStringLiteral("/usr/share/poppler"),
        // Qt's plugins and the libraries they bring, loaded when first needed.
        QLibraryInfo::path(QLibraryInfo::PluginsPath),
        QLibraryInfo::path(QLibraryInfo::LibrariesPath), QStringLiteral("/usr/lib"),
        QStringLiteral("/lib"), QStringLiteral("/usr/lib64"), QStringLiteral("/lib64"),
        QStringLiteral("/usr/local/lib"), QStringLiteral("/etc/ld.so.cache"),
        // The program's own folder, for the libraries and plugins installed beside it.
        QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath(),
        // The process's own facts (its memory map, read by the C library and sanitizers), the
        // processors online, and the time zone.
        QStringLiteral("/proc/self"), QStringLiteral("/sys/devices/system/cpu"),
        QStringLiteral("/etc/localtime"), QStringLiteral("/usr/share/zoneinfo")};
    const QByteArray fontconfigPath = qgetenv("FONTCONFIG_PATH");
    if (!fontconfigPath.isEmpty()) {
        candidates.append(QFile::decodeName(fontconfigPath));
    }
    const QByteArray fontconfigFile = qgetenv("FONTCONFIG_FILE");
    if (fontconfigFile.startsWith('/')) {
        candidates.append(QFile::decodeName(fontconfigFile));
    }
    const QByteArray dataDirs = qgetenv("XDG_DATA_DIRS");
    for (const QByteArray &folder : dataDirs.split(':')) {
        if (folder.startsWith('/')) {
            candidates.append(QFile::decodeName(folder) + QStringLiteral("/fonts"));
        }
    }
    for (const QByteArray &folder : qgetenv("QT_PLUGIN_PATH").split(':')) {
        if (folder.startsWith('/')) {
            candidates.append(QFile::decodeName(folder));
        }
    }
    QStringList existing;
    for (const QString &candidate : candidates) {
        if (!candidate.isEmpty() && QFileInfo::exists(candidate) && !existing.contains(candidate)) {
            existing.append(candidate);
        }
    }
    return existing;
}

StepResult applyFileAccess(const QStringList &locations, QString *what) {
    const long abi =
        ::syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
    if (abi < 1) {
        *what = QStringLiteral("no Landlock");
        return StepResult::Unavailable;
    }
    RulesetAttributes attributes{kBaseRights, 0, 0};
    size_t attributesSize = sizeof(uint64_t);
    if (abi >= 2) {
        attributes.handledFileSystem |= LANDLOCK_ACCESS_FS_REFER;
    }
    if (abi >= 3) {
        attributes.handledFileSystem |= kTruncate;
    }
    if (abi >= 4) {
        // No TCP either; the system call filter refuses sockets already.
        attributes.handledNetwork = kBindTcp | kConnectTcp;
        attributesSize = 2 * sizeof(uint64_t);
    }
    if (abi >= 5) {
        attributes.handledFileSystem |= kIoctlDevice;
    }
    if (abi >= 6) {
        // Signals and abstract sockets only within the sandbox.
        attributes.scoped = kScopeAbstractUnix | kScopeSignal;
        attributesSize = sizeof attributes;
    }
    const int ruleset =
        int(::syscall(SYS_landlock_create_ruleset, &attributes, attributesSize, 0U));
    if (ruleset < 0) {
        *what = systemError("landlock_create_ruleset");
        return StepResult::Failed;
    }
    int folders = 0;
    for (const QString &location : locations) {
        const int fd = ::open(QFile::encodeName(location).constData(), O_PATH | O_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        struct stat facts {};
        landlock_path_beneath_attr rule{};
        if (::fstat(fd, &facts) == 0) {
            // Folder rights on a file are refused by the kernel.
            rule.allowed_access = S_ISDIR(facts.st_mode)
                                      ? LANDLOCK_ACCESS_FS_READ_FILE | LANDLOCK_ACCESS_FS_READ_DIR
                                      : LANDLOCK_ACCESS_FS_READ_FILE;
            rule.parent_fd = fd;
            if (::syscall(SYS_landlock_add_rule, ruleset, LANDLOCK_RULE_PATH_BENEATH, &rule, 0U) ==
                0) {
                ++folders;
            }
        }
        ::close(fd);
    }
    const long restricted = ::syscall(SYS_landlock_restrict_self, ruleset, 0U);
    const int error = errno;
    ::close(ruleset);
    if (restricted != 0) {
        errno = error;
        *what = systemError("landlock_restrict_self");
        return StepResult::Failed;
    }
    *what =
        QStringLiteral("Landlock ABI %1: reading %2 locations, writing none").arg(abi).arg(folders);
    return StepResult::Applied;
}

} // namespace render::sandbox

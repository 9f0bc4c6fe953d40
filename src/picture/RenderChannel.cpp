// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/RenderChannel.h"

#include <QFile>
#include <QtEndian>
#include <algorithm>
#include <cstring>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;
#endif

namespace picture {

namespace {

// The socket the process finds its end of the pair on.
constexpr int kProcessSocket = 3;
constexpr int kPollSliceMs = 20;

quint32 lengthOf(const char *prefix) {
    quint32 length = 0;
    std::memcpy(&length, prefix, sizeof length);
    return qFromLittleEndian(length);
}

} // namespace

OwnedFd::~OwnedFd() {
#ifdef Q_OS_UNIX
    if (m_fd >= 0) {
        ::close(m_fd);
    }
#endif
}

OwnedFd &OwnedFd::operator=(OwnedFd &&other) noexcept {
    if (this != &other) {
        OwnedFd dropped(std::exchange(m_fd, std::exchange(other.m_fd, -1)));
    }
    return *this;
}

RenderChannel::~RenderChannel() {
    kill();
}

SharedImage::SharedImage(SharedImage &&other) noexcept
    : fd(std::move(other.fd)), image(std::move(other.image)), layout(other.layout),
      m_map(std::exchange(other.m_map, nullptr)), m_bytes(std::exchange(other.m_bytes, 0)) {}

#ifdef Q_OS_UNIX

namespace {

// Reads count bytes, the first of them with any descriptor passed beside them; false on end of
// file or error. Waits between reads when wait is given, which returns false to give up.
template <typename Wait>
bool readFully(int socket, char *out, size_t count, OwnedFd *passed, Wait wait) {
    size_t got = 0;
    while (got < count) {
        if (!wait()) {
            return false;
        }
        iovec part{out + got, count - got};
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))];
        msghdr header{};
        header.msg_iov = &part;
        header.msg_iovlen = 1;
        header.msg_control = control;
        header.msg_controllen = sizeof control;
        const ssize_t n = ::recvmsg(socket, &header, MSG_CMSG_CLOEXEC | MSG_DONTWAIT);
        if (n == 0) {
            return false;
        }
        if (n < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
                continue;
            }
            return false;
        }
        for (cmsghdr *c = CMSG_FIRSTHDR(&header); c != nullptr; c = CMSG_NXTHDR(&header, c)) {
            if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_RIGHTS) {
                int fd = -1;
                std::memcpy(&fd, CMSG_DATA(c), sizeof fd);
                OwnedFd received(fd);
                // Only one buffer comes with a message; any other is closed at once.
                if (passed != nullptr && !passed->valid()) {
                    *passed = std::move(received);
                }
            }
        }
        if (header.msg_flags & MSG_CTRUNC) {
            return false;
        }
        got += size_t(n);
    }
    return true;
}

bool writeFully(int socket, const QByteArray &message, int passed) {
    size_t sent = 0;
    while (sent < size_t(message.size())) {
        iovec part{const_cast<char *>(message.constData()) + sent, size_t(message.size()) - sent};
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
        msghdr header{};
        header.msg_iov = &part;
        header.msg_iovlen = 1;
        if (sent == 0 && passed >= 0) {
            header.msg_control = control;
            header.msg_controllen = sizeof control;
            cmsghdr *c = CMSG_FIRSTHDR(&header);
            c->cmsg_level = SOL_SOCKET;
            c->cmsg_type = SCM_RIGHTS;
            c->cmsg_len = CMSG_LEN(sizeof(int));
            std::memcpy(CMSG_DATA(c), &passed, sizeof passed);
        }
        const ssize_t n = ::sendmsg(socket, &header, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        sent += size_t(n);
    }
    return true;
}

} // namespace

bool RenderChannel::start(const QString &program) {
    kill();
    int pair[2] = {-1, -1};
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
        return false;
    }
    OwnedFd mine(pair[0]);
    // Moved above the descriptor it is given as, so the dup2 below always makes a copy (which
    // is the one that stays open across exec).
    OwnedFd theirs(::fcntl(pair[1], F_DUPFD_CLOEXEC, kProcessSocket + 1));
    ::close(pair[1]);
    if (!theirs.valid()) {
        return false;
    }
    const QByteArray path = QFile::encodeName(program);
    const QByteArray socketArg = QByteArray::number(kProcessSocket);
    char *argv[] = {const_cast<char *>(path.constData()), const_cast<char *>("--socket"),
                    const_cast<char *>(socketArg.constData()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, theirs.get(), kProcessSocket);
    pid_t pid = -1;
    const int failed = ::posix_spawn(&pid, path.constData(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) {
        return false;
    }
    m_pid = pid;
    m_socket = std::move(mine);
    return true;
}

bool RenderChannel::alive() const {
    if (m_pid <= 0 || !m_socket.valid()) {
        return false;
    }
    // Nothing is due from an idle process: anything readable is its end or something wrong.
    pollfd entry{m_socket.get(), POLLIN, 0};
    return ::poll(&entry, 1, 0) == 0;
}

void RenderChannel::kill() {
    m_socket = OwnedFd();
    if (m_pid > 0) {
        ::kill(pid_t(m_pid), SIGKILL);
        ::waitpid(pid_t(m_pid), nullptr, 0);
    }
    m_pid = -1;
}

bool RenderChannel::send(const QByteArray &message) {
    return m_socket.valid() && writeFully(m_socket.get(), message, -1);
}

RenderChannel::Wait RenderChannel::receive(QByteArray *message, OwnedFd *pixels,
                                           const std::atomic_bool *stop,
                                           const QDeadlineTimer &deadline) {
    if (!m_socket.valid()) {
        return Wait::Broken;
    }
    Wait why = Wait::Broken;
    const auto wait = [&] {
        for (;;) {
            if (stop != nullptr && stop->load()) {
                why = Wait::Stopped;
                return false;
            }
            if (deadline.hasExpired()) {
                why = Wait::TimedOut;
                return false;
            }
            pollfd entry{m_socket.get(), POLLIN, 0};
            const int ready =
                ::poll(&entry, 1, int(std::min<qint64>(kPollSliceMs, deadline.remainingTime())));
            if (ready > 0) {
                return true;
            }
            if (ready < 0 && errno != EINTR) {
                return false;
            }
        }
    };
    char prefix[4];
    if (!readFully(m_socket.get(), prefix, sizeof prefix, pixels, wait)) {
        return why;
    }
    const quint32 length = lengthOf(prefix);
    if (length < 4 || length > protocol::kMaxMessageBytes) {
        return Wait::Broken;
    }
    message->resize(qsizetype(length));
    if (!readFully(m_socket.get(), message->data(), length, pixels, wait)) {
        return why;
    }
    return Wait::Answered;
}

namespace renderside {

std::optional<QByteArray> readMessage(int socket) {
    const auto block = [socket] {
        pollfd entry{socket, POLLIN, 0};
        while (::poll(&entry, 1, -1) < 0) {
            if (errno != EINTR) {
                return false;
            }
        }
        return true;
    };
    char prefix[4];
    if (!readFully(socket, prefix, sizeof prefix, nullptr, block)) {
        return std::nullopt;
    }
    const quint32 length = lengthOf(prefix);
    if (length < 4 || length > protocol::kMaxMessageBytes) {
        return std::nullopt;
    }
    QByteArray message(qsizetype(length), Qt::Uninitialized);
    if (message.size() != qsizetype(length) ||
        !readFully(socket, message.data(), length, nullptr, block)) {
        return std::nullopt;
    }
    return message;
}

bool writeMessage(int socket, const QByteArray &message, const OwnedFd &pixels) {
    return writeFully(socket, message, pixels.get());
}

} // namespace renderside

SharedImage::~SharedImage() {
    image = QImage();
    if (m_map != nullptr) {
        ::munmap(m_map, m_bytes);
    }
}

std::optional<SharedImage> createSharedImage(const QSize &size, QImage::Format format) {
    protocol::ImageLayout layout{size, size.width() * 4, format};
    if (!layout.plausible()) {
        return std::nullopt;
    }
    SharedImage shared;
    shared.fd = OwnedFd(::memfd_create("quorvane-pixels", MFD_CLOEXEC | MFD_ALLOW_SEALING));
    if (!shared.fd.valid() || ::ftruncate(shared.fd.get(), off_t(layout.byteCount())) != 0) {
        return std::nullopt;
    }
    void *map = ::mmap(nullptr, size_t(layout.byteCount()), PROT_READ | PROT_WRITE, MAP_SHARED,
                       shared.fd.get(), 0);
    if (map == MAP_FAILED) {
        return std::nullopt;
    }
    shared.m_map = map;
    shared.m_bytes = size_t(layout.byteCount());
    shared.layout = layout;
    shared.image =
        QImage(static_cast<uchar *>(map), size.width(), size.height(), layout.bytesPerLine, format);
    return shared;
}

QImage mapSharedImage(const OwnedFd &fd, const protocol::ImageLayout &layout) {
    struct stat facts {};
    if (!fd.valid() || !layout.plausible() || ::fstat(fd.get(), &facts) != 0 ||
        facts.st_size < layout.byteCount()) {
        return QImage();
    }
    const size_t bytes = size_t(layout.byteCount());
    void *map = ::mmap(nullptr, bytes, PROT_READ, MAP_SHARED, fd.get(), 0);
    if (map == MAP_FAILED) {
        return QImage();
    }
    struct Mapping {
        void *at;
        size_t bytes;
    };
    auto *mapping = new Mapping{map, bytes};
    return QImage(
        static_cast<const uchar *>(map), layout.size.width(), layout.size.height(),
        layout.bytesPerLine, layout.format,
        [](void *info) {
            auto *done = static_cast<Mapping *>(info);
            ::munmap(done->at, done->bytes);
            delete done;
        },
        mapping);
}

#else // no Unix sockets: no render process

bool RenderChannel::start(const QString &) {
    return false;
}

bool RenderChannel::alive() const {
    return false;
}

void RenderChannel::kill() {}

bool RenderChannel::send(const QByteArray &) {
    return false;
}

RenderChannel::Wait RenderChannel::receive(QByteArray *, OwnedFd *, const std::atomic_bool *,
                                           const QDeadlineTimer &) {
    return Wait::Broken;
}

namespace renderside {

std::optional<QByteArray> readMessage(int) {
    return std::nullopt;
}

bool writeMessage(int, const QByteArray &, const OwnedFd &) {
    return false;
}

} // namespace renderside

SharedImage::~SharedImage() = default;

std::optional<SharedImage> createSharedImage(const QSize &, QImage::Format) {
    return std::nullopt;
}

QImage mapSharedImage(const OwnedFd &, const protocol::ImageLayout &) {
    return QImage();
}

#endif

} // namespace picture

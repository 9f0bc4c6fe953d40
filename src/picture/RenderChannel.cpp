// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/RenderChannel.h"

#include "picture/PictureLimits.h"

#include <QFile>
#include <algorithm>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;
#endif

namespace picture {

RenderChannel::~RenderChannel() {
    kill();
}

#ifdef Q_OS_UNIX

namespace {

// The socket the process finds its end of the pair on.
constexpr int kProcessSocket = 3;
constexpr int kPollSliceMs = 20;
// A message of the largest size is written within this, or the other side is stuck.
constexpr int kSendTimeoutMs = 30000;

} // namespace

bool RenderChannel::start(const QString &program) {
    kill();
    int pair[2] = {-1, -1};
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
        return false;
    }
    UniqueFd mine(pair[0]);
    // Moved above the descriptor it is given as, so the dup2 below always makes a copy (which
    // is the one that stays open across exec).
    UniqueFd theirs(::fcntl(pair[1], F_DUPFD_CLOEXEC, kProcessSocket + 1));
    ::close(pair[1]);
    if (!theirs.isValid()) {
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
    if (m_pid <= 0 || !m_socket.isValid()) {
        return false;
    }
    // Nothing is due from an idle process: anything readable is its end or something wrong.
    pollfd entry{m_socket.get(), POLLIN, 0};
    return ::poll(&entry, 1, 0) == 0;
}

void RenderChannel::kill() {
    m_socket.reset();
    if (m_pid > 0) {
        ::kill(pid_t(m_pid), SIGKILL);
        ::waitpid(pid_t(m_pid), nullptr, 0);
    }
    m_pid = -1;
}

double RenderChannel::cpuSeconds() const {
#ifdef Q_OS_LINUX
    if (m_pid <= 0) {
        return -1;
    }
    QFile stat(QStringLiteral("/proc/%1/stat").arg(m_pid));
    if (!stat.open(QIODevice::ReadOnly)) {
        return -1;
    }
    // The fields after the command's name (which may hold spaces, so the last ')' ends it):
    // state is the first, user and system time in clock ticks the 12th and 13th.
    const QByteArray line = stat.read(1024);
    const int nameEnd = line.lastIndexOf(')');
    const QList<QByteArray> fields = line.mid(nameEnd + 1).simplified().split(' ');
    const long ticks = ::sysconf(_SC_CLK_TCK);
    if (nameEnd < 0 || fields.size() < 13 || ticks <= 0) {
        return -1;
    }
    bool userOk = false;
    bool systemOk = false;
    const qulonglong used = fields[11].toULongLong(&userOk) + fields[12].toULongLong(&systemOk);
    return userOk && systemOk ? double(used) / double(ticks) : -1;
#else
    return -1;
#endif
}

bool RenderChannel::send(const QByteArray &message) {
    return m_socket.isValid() &&
           sendWithFd(m_socket.get(), message, -1, kSendTimeoutMs) == TransferStatus::Done;
}

RenderChannel::Wait RenderChannel::receive(QByteArray *message, AnswerPixels *pixels,
                                           const std::atomic_bool *stop,
                                           const QDeadlineTimer &deadline) {
    if (!m_socket.isValid()) {
        return Wait::Broken;
    }
    // Waits in slices for the answer's first byte, so a stop is seen at once; the answer then
    // comes whole, its work being done.
    for (;;) {
        if (stop != nullptr && stop->load()) {
            return Wait::Stopped;
        }
        if (deadline.hasExpired()) {
            return Wait::TimedOut;
        }
        pollfd entry{m_socket.get(), POLLIN, 0};
        const int ready =
            ::poll(&entry, 1, int(std::min<qint64>(kPollSliceMs, deadline.remainingTime())));
        if (ready > 0) {
            break;
        }
        if (ready < 0 && errno != EINTR) {
            return Wait::Broken;
        }
    }
    ReceivedBytes received = receiveMessage(m_socket.get(), protocol::kMaxMessageBytes,
                                            int(std::max<qint64>(deadline.remainingTime(), 1)));
    switch (received.status) {
    case TransferStatus::Done:
        *message = std::move(received.bytes);
        pixels->fd = std::move(received.fd);
        pixels->image = QImage();
        return message->size() >= 4 ? Wait::Answered : Wait::Broken;
    case TransferStatus::TimedOut:
        return Wait::TimedOut;
    default:
        return Wait::Broken;
    }
}

namespace renderside {

std::optional<QByteArray> readMessage(int socket) {
    // The program asks when it wants; the process waits for it as long as it runs.
    for (;;) {
        pollfd entry{socket, POLLIN, 0};
        const int ready = ::poll(&entry, 1, -1);
        if (ready > 0) {
            break;
        }
        if (ready < 0 && errno != EINTR) {
            return std::nullopt;
        }
    }
    ReceivedBytes received = receiveMessage(socket, protocol::kMaxMessageBytes, kSendTimeoutMs);
    if (!received.ok() || received.bytes.size() < 4) {
        return std::nullopt;
    }
    return std::move(received.bytes);
}

bool writeMessage(int socket, const QByteArray &message, int pixels) {
    return sendWithFd(socket, message, pixels, kSendTimeoutMs) == TransferStatus::Done;
}

} // namespace renderside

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

double RenderChannel::cpuSeconds() const {
    return -1;
}

RenderChannel::Wait RenderChannel::receive(QByteArray *, AnswerPixels *, const std::atomic_bool *,
                                           const QDeadlineTimer &) {
    return Wait::Broken;
}

namespace renderside {

std::optional<QByteArray> readMessage(int) {
    return std::nullopt;
}

bool writeMessage(int, const QByteArray &, int) {
    return false;
}

} // namespace renderside

#endif

std::optional<SharedImage> createSharedImage(const QSize &size, QImage::Format format) {
    // Four bytes a pixel, rows without padding; the program maps only RGB32 and premultiplied
    // ARGB32, to which a decoder's other 32-bit formats convert in place.
    const protocol::ImageLayout layout{size, size.width() * 4, format};
    if (size.isEmpty() || QImage::toPixelFormat(format).bitsPerPixel() != 32 ||
        layout.byteCount() > kMaxDecodedPictureBytes) {
        return std::nullopt;
    }
    std::optional<SharedImageBuffer> buffer =
        SharedImageBuffer::create(qsizetype(layout.byteCount()));
    if (!buffer || buffer->data() == nullptr) {
        return std::nullopt;
    }
    SharedImage shared{std::move(*buffer), QImage(), layout};
    shared.image =
        QImage(shared.buffer.data(), size.width(), size.height(), layout.bytesPerLine, format);
    return shared;
}

QImage AnswerPixels::as(const protocol::ImageLayout &layout) const {
    if (!image.isNull()) {
        return image.size() == layout.size && image.format() == layout.format ? image : QImage();
    }
    return mapSharedImage(fd, layout);
}

QImage mapSharedImage(const UniqueFd &fd, const protocol::ImageLayout &layout) {
    if (!fd.isValid() || !layout.plausible()) {
        return QImage();
    }
    std::optional<SharedImageBuffer> buffer =
        SharedImageBuffer::mapReceived(fd.get(), qsizetype(layout.byteCount()));
    if (!buffer) {
        return QImage();
    }
    return buffer->takeImage(layout.size.width(), layout.size.height(), layout.bytesPerLine,
                             layout.format);
}

} // namespace picture

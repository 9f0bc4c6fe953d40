// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/FdPassing.h"

#include <QtEndian>
#include <chrono>
#include <cstring>

#ifdef Q_OS_LINUX
#include <cerrno>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace picture {

// Moves bytes, and a descriptor as SCM_RIGHTS control data, over a socket under one deadline per
// call. Sending and receiving both use non-blocking calls in a loop and leave the waiting to
// waitFor, which polls for the time still left. Both receive functions go through readInto, which
// hands each message's control data to takeDescriptors so that the descriptor ends up owned by the
// result. Outside Linux the transfer functions only report failure.
UniqueFd::~UniqueFd() {
    reset();
}

UniqueFd &UniqueFd::operator=(UniqueFd &&other) noexcept {
    if (this != &other) {
        // Releasing first leaves the other object at -1, so its destructor cannot close the
        // descriptor that is now held here.
        reset(other.release());
    }
    return *this;
}

int UniqueFd::release() {
    const int fd = m_fd;
    m_fd = -1;
    return fd;
}

// Closes before it stores, so fd must not be the descriptor already held: that would leave a
// closed number in the object.
void UniqueFd::reset(int fd) {
#ifdef Q_OS_LINUX
    if (m_fd >= 0) {
        ::close(m_fd);
    }
#endif
    m_fd = fd;
}

#ifdef Q_OS_LINUX

namespace {

using Clock = std::chrono::steady_clock;

// What is left of the time limit, in whole milliseconds rounded up; 0 once it has passed.
int remainingMs(Clock::time_point deadline) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    // Never negative, since poll takes a negative timeout as no limit at all; the cap keeps a very
    // long limit within int.
    return left.count() > 0 ? int(qMin<qint64>(left.count(), 1 << 30)) : 0;
}

// Waits until socket is ready for events; false with *status set when it never was.
bool waitFor(int socket, short events, Clock::time_point deadline, TransferStatus *status,
             QString *error) {
    for (;;) {
        pollfd entry{socket, events, 0};
        const int ready = ::poll(&entry, 1, remainingMs(deadline));
        if (ready > 0) {
            // An error that comes together with the awaited event still counts as ready, so data
            // that has already arrived can be read first.
            if ((entry.revents & (POLLERR | POLLNVAL)) != 0 && (entry.revents & events) == 0) {
                *status = TransferStatus::Failed;
                *error = QStringLiteral("socket error");
                return false;
            }
            return true; // readable, writable or hung up: the next call tells which
        }
        if (ready == 0) {
            *status = TransferStatus::TimedOut;
            *error = QStringLiteral("no answer within the time limit");
            return false;
        }
        // A signal only restarts the loop, and the time left is worked out again from the
        // deadline, so repeated signals cannot stretch the wait.
        if (errno != EINTR) {
            *status = TransferStatus::Failed;
            *error = QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
    }
}

// Keeps the first descriptor a message brings in *kept and closes every other one.
void takeDescriptors(msghdr *message, UniqueFd *kept) {
    for (cmsghdr *header = CMSG_FIRSTHDR(message); header != nullptr;
         header = CMSG_NXTHDR(message, header)) {
        if (header->cmsg_level != SOL_SOCKET || header->cmsg_type != SCM_RIGHTS) {
            continue;
        }
        // cmsg_len counts the control header too; taking that off leaves the payload, so 8 bytes
        // of it mean two descriptors of 4 bytes.
        const size_t count = (header->cmsg_len - CMSG_LEN(0)) / sizeof(int);
        for (size_t i = 0; i < count; ++i) {
            int fd = -1;
            // Copied bytewise, because control data need not be aligned for an int.
            std::memcpy(&fd, CMSG_DATA(header) + i * sizeof(int), sizeof fd);
            // kept outlives a single call, so a descriptor that arrives with a later part is
            // closed when an earlier part already brought one.
            if (!kept->isValid()) {
                kept->reset(fd);
            } else {
                ::close(fd);
            }
        }
    }
}

// Appends exactly length bytes to *into, descriptors taken as above.
TransferStatus readInto(int socket, qsizetype length, Clock::time_point deadline, QByteArray *into,
                        UniqueFd *fd, QString *error) {
    const qsizetype start = into->size();
    qsizetype done = 0;
    // A length of 0 skips the loop and is Done without touching the socket.
    while (done < length) {
        // Room grows with what arrives, so a length announced but never sent costs nothing.
        if (into->size() < start + done + 1) {
            // Reached only when the room is full. It starts at 64 KiB and then doubles: with 65536
            // bytes read the buffer grows to 131072, but never past length.
            into->resize(start + done + qMin(length - done, qMax<qsizetype>(done, 1 << 16)));
        }
        TransferStatus status = TransferStatus::Failed;
        if (!waitFor(socket, POLLIN, deadline, &status, error)) {
            // Cuts off the unused room, so the caller sees only bytes that really arrived, even
            // after a failure.
            into->resize(start + done);
            return status;
        }
        iovec part{into->data() + start + done, size_t(into->size() - start - done)};
        // Room for several descriptors, so a peer that sends many has them all closed here;
        // any beyond the room the kernel drops itself.
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * 16)];
        msghdr message{};
        message.msg_iov = &part;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        // MSG_DONTWAIT sends a false readiness back to the timed wait instead of blocking past the
        // deadline. MSG_CMSG_CLOEXEC marks descriptors as they arrive, leaving no moment in which
        // a program started by another thread could inherit them.
        const ssize_t got = ::recvmsg(socket, &message, MSG_CMSG_CLOEXEC | MSG_DONTWAIT);
        if (got < 0) {
            if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) {
                continue;
            }
            *error = QString::fromLocal8Bit(std::strerror(errno));
            into->resize(start + done);
            return TransferStatus::Failed;
        }
        takeDescriptors(&message, fd);
        if (got == 0) {
            *error = QStringLiteral("the other side closed the connection");
            into->resize(start + done);
            return TransferStatus::Closed;
        }
        done += got;
    }
    into->resize(start + done);
    return TransferStatus::Done;
}

} // namespace

TransferStatus sendWithFd(int socket, QByteArrayView bytes, int fd, int timeoutMs, QString *error) {
    QString ignored;
    QString *why = error != nullptr ? error : &ignored;
    if (fd >= 0 && bytes.isEmpty()) {
        *why = QStringLiteral("a descriptor needs a byte to travel with");
        return TransferStatus::Failed;
    }
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    qsizetype done = 0;
    // With no descriptor to send, this starts true and no control data is built.
    bool attached = fd < 0;
    while (done < bytes.size()) {
        iovec part{const_cast<char *>(bytes.data() + done), size_t(bytes.size() - done)};
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
        msghdr message{};
        message.msg_iov = &part;
        message.msg_iovlen = 1;
        // Built again on each pass until a send succeeds, since a failed sendmsg has passed
        // nothing on.
        if (!attached) {
            message.msg_control = control;
            message.msg_controllen = sizeof control;
            cmsghdr *header = CMSG_FIRSTHDR(&message);
            header->cmsg_level = SOL_SOCKET;
            header->cmsg_type = SCM_RIGHTS;
            header->cmsg_len = CMSG_LEN(sizeof(int));
            std::memcpy(CMSG_DATA(header), &fd, sizeof fd);
        }
        const ssize_t sent = ::sendmsg(socket, &message, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent < 0) {
            if (errno == EINTR) {
                continue;
            }
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                TransferStatus status = TransferStatus::Failed;
                if (!waitFor(socket, POLLOUT, deadline, &status, why)) {
                    return status;
                }
                continue;
            }
            *why = QString::fromLocal8Bit(std::strerror(errno));
            return errno == EPIPE || errno == ECONNRESET ? TransferStatus::Closed
                                                         : TransferStatus::Failed;
        }
        // Even a partial send has carried the descriptor, so attaching it again to the rest would
        // give the peer a second copy.
        attached = true;
        done += sent;
    }
    return TransferStatus::Done;
}

ReceivedBytes receiveExactly(int socket, qsizetype length, int timeoutMs) {
    ReceivedBytes result;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    result.status = readInto(socket, length, deadline, &result.bytes, &result.fd, &result.error);
    return result;
}

ReceivedBytes receiveMessage(int socket, qsizetype maxLength, int timeoutMs) {
    ReceivedBytes result;
    // One deadline covers both the length and the body, so a slow prefix leaves less time for the
    // rest.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    QByteArray prefix;
    result.status = readInto(socket, sizeof(quint32), deadline, &prefix, &result.fd, &result.error);
    if (!result.ok()) {
        return result;
    }
    const quint32 length = qFromLittleEndian<quint32>(prefix.constData());
    // Compared in 64 bits, so a length above 2^31 cannot turn negative where qsizetype has 32
    // bits. The body stays in the socket on refusal, so the next read would not start at a
    // message.
    if (qint64(length) > qint64(maxLength)) {
        result.status = TransferStatus::TooLong;
        result.error = QStringLiteral("a message of %1 bytes, above the limit of %2")
                           .arg(length)
                           .arg(maxLength);
        return result;
    }
    // The same fd holder is passed again: a descriptor that came with the prefix is kept and one
    // that comes with the body is then closed.
    result.status =
        readInto(socket, qsizetype(length), deadline, &result.bytes, &result.fd, &result.error);
    return result;
}

#else

TransferStatus sendWithFd(int, QByteArrayView, int, int, QString *error) {
    if (error != nullptr) {
        *error = QStringLiteral("no descriptor passing on this system");
    }
    return TransferStatus::Failed;
}

ReceivedBytes receiveExactly(int, qsizetype, int) {
    ReceivedBytes result;
    result.error = QStringLiteral("no descriptor passing on this system");
    // status is already Failed by default, so only the text needs setting.
    return result;
}

ReceivedBytes receiveMessage(int, qsizetype, int) {
    return receiveExactly(-1, 0, 0);
}

#endif

} // namespace picture

// SPDX-License-Identifier: GPL-3.0-or-later
// The system's side of talking to the render process, in one place: starting it on one end of
// a socket pair, length-prefixed messages both ways with a shared pixel buffer passed beside
// an answer, and killing it. On systems without Unix sockets no process starts, so the kinds
// it serves are refused there.
#pragma once

#include "picture/RenderProtocol.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QImage>
#include <QString>
#include <algorithm>
#include <atomic>
#include <optional>
#include <utility>

namespace picture {

// A file descriptor owned: closed when it goes.
class OwnedFd {
public:
    OwnedFd() = default;
    explicit OwnedFd(int fd) : m_fd(fd) {}
    ~OwnedFd();
    OwnedFd(OwnedFd &&other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    OwnedFd &operator=(OwnedFd &&other) noexcept;
    OwnedFd(const OwnedFd &) = delete;
    OwnedFd &operator=(const OwnedFd &) = delete;
    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    int release() { return std::exchange(m_fd, -1); }

private:
    int m_fd = -1;
};

// The program's end: one render process at a time.
class RenderChannel {
public:
    RenderChannel() = default;
    ~RenderChannel();
    RenderChannel(const RenderChannel &) = delete;
    RenderChannel &operator=(const RenderChannel &) = delete;

    // Starts program with its end of a fresh socket pair; false when it cannot be started.
    bool start(const QString &program);
    bool running() const { return m_pid > 0; }
    // False once a started process has ended or closed its end (it may have died while idle).
    bool alive() const;
    qint64 processId() const { return std::max<qint64>(m_pid, 0); }
    // Ends the process at once (SIGKILL) and forgets it.
    void kill();

    bool send(const QByteArray &message);

    enum class Wait { Answered, Stopped, TimedOut, Broken };
    // The next message and the buffer passed with it, if any; gives up once stop is set or
    // the deadline has passed, or when the process has gone or sent something malformed.
    Wait receive(QByteArray *message, OwnedFd *pixels, const std::atomic_bool *stop,
                 const QDeadlineTimer &deadline);

private:
    qint64 m_pid = -1;
    OwnedFd m_socket;
};

// The process's end, on the socket it was started with.
namespace renderside {
// The next whole message (length prefix taken off); nothing once the program has gone or sent
// a length past the limit.
std::optional<QByteArray> readMessage(int socket);
// Sends message and, when pixels is valid, the buffer beside it.
bool writeMessage(int socket, const QByteArray &message, const OwnedFd &pixels = OwnedFd());
} // namespace renderside

// An image whose pixels live in a buffer that can be passed to another process.
struct SharedImage {
    OwnedFd fd;
    QImage image; // writes into the buffer; valid while this lives
    protocol::ImageLayout layout;
    SharedImage() = default;
    SharedImage(SharedImage &&other) noexcept;
    SharedImage &operator=(SharedImage &&) = delete;
    SharedImage(const SharedImage &) = delete;
    ~SharedImage();

private:
    friend std::optional<SharedImage> createSharedImage(const QSize &, QImage::Format);
    void *m_map = nullptr;
    size_t m_bytes = 0;
};
std::optional<SharedImage> createSharedImage(const QSize &size, QImage::Format format);
// The image passed in fd, mapped read-only; null when fd does not hold layout. It unmaps itself
// when its last copy goes.
QImage mapSharedImage(const OwnedFd &fd, const protocol::ImageLayout &layout);

} // namespace picture

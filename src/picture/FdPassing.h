// SPDX-License-Identifier: GPL-3.0-or-later
// Bytes and at most one file descriptor over an AF_UNIX stream socket, between the program and
// its render process: sends that never raise SIGPIPE, receives bounded in length and in time
// that keep one descriptor and close any others a peer attaches.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

namespace picture {

// A file descriptor with one owner, closed when the owner goes.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : m_fd(fd) {}
    ~UniqueFd();
    UniqueFd(UniqueFd &&other) noexcept : m_fd(other.release()) {}
    UniqueFd &operator=(UniqueFd &&other) noexcept;
    UniqueFd(const UniqueFd &) = delete;
    UniqueFd &operator=(const UniqueFd &) = delete;

    int get() const { return m_fd; }
    bool isValid() const { return m_fd >= 0; }
    // Gives the descriptor up without closing it.
    int release();
    // Closes the held descriptor and holds fd instead.
    void reset(int fd = -1);

private:
    int m_fd = -1;
};

enum class TransferStatus {
    Done,
    Closed,   // the peer closed its end (before all was read)
    TimedOut, // the time limit passed first
    TooLong,  // a message announced more than the limit; nothing of its body was read
    Failed,   // any other error, or no such sockets on this system
};

struct ReceivedBytes {
    TransferStatus status = TransferStatus::Failed;
    QByteArray bytes;
    UniqueFd fd; // the first descriptor that came with the bytes, if any
    QString error;
    bool ok() const { return status == TransferStatus::Done; }
};

// Sends all of bytes, with fd (when not -1) attached to the first part sent; fd needs at least
// one byte to travel with. A socket that is full is waited on for at most timeoutMs in all.
TransferStatus sendWithFd(int socket, QByteArrayView bytes, int fd, int timeoutMs,
                          QString *error = nullptr);

// Reads exactly length bytes within timeoutMs in all (a trickling peer cannot stretch it).
ReceivedBytes receiveExactly(int socket, qsizetype length, int timeoutMs);

// Reads one message: a 32-bit little-endian length counting the bytes after it, then those
// bytes (returned without the length); a length above maxLength is TooLong.
ReceivedBytes receiveMessage(int socket, qsizetype maxLength, int timeoutMs);

} // namespace picture

// SPDX-License-Identifier: GPL-3.0-or-later
// The system's side of talking to the render process, in one place: starting it on one end of
// a socket pair, length-prefixed messages both ways (FdPassing) with a shared pixel buffer
// (SharedImageBuffer) passed beside an answer, the processor time it has used, and killing
// it. On systems without Unix sockets no process starts (RenderThreadChannel serves there).
#pragma once

#include "picture/FdPassing.h"
#include "picture/RenderProtocol.h"
#include "picture/RenderTransport.h"
#include "picture/SharedImageBuffer.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QImage>
#include <QString>
#include <algorithm>
#include <atomic>
#include <optional>

namespace picture {

// The program's end: one render process at a time.
class RenderChannel final : public RenderTransport {
public:
    RenderChannel() = default;
    ~RenderChannel() override;
    RenderChannel(const RenderChannel &) = delete;
    RenderChannel &operator=(const RenderChannel &) = delete;

    // Starts program with its end of a fresh socket pair; false when it cannot be started.
    bool start(const QString &program) override;
    bool running() const { return m_pid > 0; }
    bool alive() const override;
    qint64 processId() const override { return std::max<qint64>(m_pid, 0); }
    // From the system's account of the process (Linux); negative elsewhere.
    double cpuSeconds() const override;
    // Ends the process at once (SIGKILL) and forgets it.
    void kill() override;

    bool send(const QByteArray &message) override;
    Wait receive(QByteArray *message, AnswerPixels *pixels, const std::atomic_bool *stop,
                 const QDeadlineTimer &deadline) override;

private:
    qint64 m_pid = -1;
    UniqueFd m_socket;
};

// The process's end, on the socket it was started with.
namespace renderside {
// The next whole message (length prefix taken off); nothing once the program has gone or sent
// a length past the limit.
std::optional<QByteArray> readMessage(int socket);
// Sends message and, when pixels is not -1, the buffer beside it.
bool writeMessage(int socket, const QByteArray &message, int pixels = -1);
} // namespace renderside

// An image drawn straight into a buffer that can be passed to the program.
struct SharedImage {
    SharedImageBuffer buffer;
    QImage image; // writes into buffer until it is sealed
    protocol::ImageLayout layout;
};
std::optional<SharedImage> createSharedImage(const QSize &size, QImage::Format format);
// The image passed in fd, mapped read-only; null when fd does not hold layout. It unmaps itself
// when its last copy goes.
QImage mapSharedImage(const UniqueFd &fd, const protocol::ImageLayout &layout);

} // namespace picture

// SPDX-License-Identifier: GPL-3.0-or-later
// Where the render requests are served: the render process (RenderChannel) or, where the
// system cannot run it, a worker thread of this process (RenderThreadChannel). Both take one
// request at a time and give its answer with the pixels beside it.
#pragma once

#include "picture/FdPassing.h"
#include "picture/RenderProtocol.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QImage>
#include <QString>
#include <atomic>
#include <functional>

namespace picture {

// The pixels beside an answer: a shared buffer passed by the process, or an image in this
// process's own memory.
struct AnswerPixels {
    UniqueFd fd;
    QImage image;
    // The pixels as an image of layout; null when they do not hold it.
    QImage as(const protocol::ImageLayout &layout) const;
};

// An answer served in this process: its message (empty: a request answered by nothing) and
// the pixels beside it.
struct InProcessAnswer {
    QByteArray message;
    QImage pixels;
};
// Serves one request after another; one of these is made for each start of a channel.
using InProcessServer = std::function<InProcessAnswer(const QByteArray &request)>;
using InProcessServerMaker = InProcessServer (*)();

class RenderTransport {
public:
    virtual ~RenderTransport() = default;

    // Starts serving (the process is named by program); false when it cannot start.
    virtual bool start(const QString &program) = 0;
    // False once what was started has ended (a process may have died while idle).
    virtual bool alive() const = 0;
    // The process serving, for tests; 0 when none.
    virtual qint64 processId() const = 0;
    // Seconds of processor time used by what serves, or a negative number when not known.
    virtual double cpuSeconds() const = 0;
    // Ends it at once and forgets it.
    virtual void kill() = 0;

    virtual bool send(const QByteArray &message) = 0;

    enum class Wait { Answered, Stopped, TimedOut, Broken };
    // The next answer (without its length) and its pixels; gives up once stop is set or the
    // deadline has passed, or when what serves has gone or sent something malformed.
    virtual Wait receive(QByteArray *message, AnswerPixels *pixels, const std::atomic_bool *stop,
                         const QDeadlineTimer &deadline) = 0;
};

} // namespace picture

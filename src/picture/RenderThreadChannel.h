// SPDX-License-Identifier: GPL-3.0-or-later
// Render requests served on a worker thread of this process, for systems where the render
// process cannot run: the same requests and answers, the pixels in ordinary memory. A stop or
// a time limit answers at once; the thread is then left to finish its request alone, and the
// next start makes a fresh one with a fresh server.
#pragma once

#include "picture/RenderTransport.h"

#include <memory>

namespace picture {

class RenderThreadChannel final : public RenderTransport {
public:
    explicit RenderThreadChannel(InProcessServerMaker maker) : m_maker(maker) {}
    ~RenderThreadChannel() override;
    RenderThreadChannel(const RenderThreadChannel &) = delete;
    RenderThreadChannel &operator=(const RenderThreadChannel &) = delete;

    bool start(const QString &program) override;
    bool alive() const override { return m_worker != nullptr; }
    qint64 processId() const override;
    double cpuSeconds() const override { return -1; }
    void kill() override;
    bool send(const QByteArray &message) override;
    Wait receive(QByteArray *message, AnswerPixels *pixels, const std::atomic_bool *stop,
                 const QDeadlineTimer &deadline) override;

private:
    struct Worker;
    InProcessServerMaker m_maker;
    std::shared_ptr<Worker> m_worker;
};

} // namespace picture

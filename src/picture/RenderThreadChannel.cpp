// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/RenderThreadChannel.h"

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace picture {

namespace {

constexpr int kWaitSliceMs = 20;

} // namespace

// Shared by the channel and its thread, so a thread left to finish a request alone still has
// somewhere to put what it no longer needs to answer.
struct RenderThreadChannel::Worker {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<QByteArray> requests;
    std::deque<InProcessAnswer> answers;
    bool busy = false;
    bool ended = false;
    std::thread thread;
};

RenderThreadChannel::~RenderThreadChannel() {
    kill();
}

bool RenderThreadChannel::start(const QString &) {
    kill();
    InProcessServer server = m_maker ? m_maker() : InProcessServer();
    if (!server) {
        return false;
    }
    auto worker = std::make_shared<Worker>();
    worker->thread = std::thread([worker, server = std::move(server)] {
        std::unique_lock<std::mutex> lock(worker->mutex);
        for (;;) {
            worker->wake.wait(lock, [&] { return worker->ended || !worker->requests.empty(); });
            if (worker->ended) {
                return;
            }
            const QByteArray request = std::move(worker->requests.front());
            worker->requests.pop_front();
            worker->busy = true;
            lock.unlock();
            InProcessAnswer answer = server(request);
            lock.lock();
            worker->busy = false;
            if (!answer.message.isEmpty()) {
                worker->answers.push_back(std::move(answer));
                worker->wake.notify_all();
            }
        }
    });
    m_worker = std::move(worker);
    return true;
}

qint64 RenderThreadChannel::processId() const {
    return m_worker ? QCoreApplication::applicationPid() : 0;
}

void RenderThreadChannel::kill() {
    if (!m_worker) {
        return;
    }
    bool busy = false;
    {
        const std::lock_guard<std::mutex> lock(m_worker->mutex);
        m_worker->ended = true;
        busy = m_worker->busy;
        m_worker->wake.notify_all();
    }
    // An idle thread ends now; a busy one cannot be interrupted, so it finishes its request
    // on its own and ends then, its answer dropped.
    if (busy) {
        m_worker->thread.detach();
    } else {
        m_worker->thread.join();
    }
    m_worker.reset();
}

bool RenderThreadChannel::send(const QByteArray &message) {
    if (!m_worker || message.size() < 4) {
        return false;
    }
    const std::lock_guard<std::mutex> lock(m_worker->mutex);
    // Served without its length, as the process reads it off its socket.
    m_worker->requests.push_back(message.sliced(4));
    m_worker->wake.notify_all();
    return true;
}

RenderTransport::Wait RenderThreadChannel::receive(QByteArray *message, AnswerPixels *pixels,
                                                   const std::atomic_bool *stop,
                                                   const QDeadlineTimer &deadline) {
    if (!m_worker) {
        return Wait::Broken;
    }
    std::unique_lock<std::mutex> lock(m_worker->mutex);
    // Waits in slices, so a stop is seen at once.
    while (m_worker->answers.empty()) {
        if (stop != nullptr && stop->load()) {
            return Wait::Stopped;
        }
        if (deadline.hasExpired()) {
            return Wait::TimedOut;
        }
        const auto slice = std::chrono::milliseconds(
            std::max<qint64>(std::min<qint64>(kWaitSliceMs, deadline.remainingTime()), 1));
        m_worker->wake.wait_for(lock, slice);
    }
    InProcessAnswer answer = std::move(m_worker->answers.front());
    m_worker->answers.pop_front();
    *message = std::move(answer.message);
    pixels->fd.reset();
    pixels->image = std::move(answer.pixels);
    return message->size() >= 4 ? Wait::Answered : Wait::Broken;
}

} // namespace picture

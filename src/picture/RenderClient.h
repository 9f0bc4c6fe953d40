// SPDX-License-Identifier: GPL-3.0-or-later
// The program's side of its render process, where Poppler, Qt SVG and the TIFF and WebP
// readers run under the kernel's limits: started on first need and kept, asked one request at
// a time within a time limit; a stopped request is answered at once and the process, if still
// busy with it, killed; a process that died is started again on the next need, and what it
// held is opened again from the bytes kept here.
#pragma once

#include "picture/RenderProtocol.h"
#include "picture/RenderTransport.h"

#include <QByteArray>
#include <QMutex>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace picture {

// A drawing or file held open in the render process, with what opens it again in a new one.
struct RemoteObject {
    protocol::OpenKind kind = protocol::OpenKind::Svg;
    QByteArray bytes;
    int page = 0;
    // Where it is open now: the process's start count and its id there; none while 0.
    quint64 generation = 0;
    quint32 id = 0;
};

class RenderClient {
public:
    // Time limits of one request: opening a picture, drawing a part of it.
    static constexpr int kOpenTimeoutMs = 60000;
    static constexpr int kRenderTimeoutMs = 30000;

    explicit RenderClient(QString program);
    // Serves in this process instead, on a worker thread, by what maker makes.
    explicit RenderClient(InProcessServerMaker maker);
    ~RenderClient();
    RenderClient(const RenderClient &) = delete;
    RenderClient &operator=(const RenderClient &) = delete;

    // The program's one render process: quorvane-render beside the running executable, unless
    // setProgram named another before the first use; in a build without the process, its
    // worker thread.
    static RenderClient &shared();
    static void setProgram(const QString &path);
    // The program's requests are served by what maker makes, in this process, from the first
    // use on (a build without the render process does so by default).
    static void setInProcessServer(InProcessServerMaker maker);

    enum class Outcome { Answered, Stopped, Failed };
    struct Reply {
        Outcome outcome = Outcome::Failed;
        QByteArray message; // without its length prefix
        AnswerPixels pixels;
        quint64 generation = 0; // the start count of the process that answered
        bool answered() const { return outcome == Outcome::Answered; }
    };

    // One request and its answer. Failed: the process could not start, died, took longer than
    // timeoutMs, or answered something malformed; it is killed and started again next time.
    Reply ask(const QByteArray &request, const std::atomic_bool *stop, int timeoutMs);
    // A request about object, built for its id in the process, opening it there first when the
    // process it was open in has gone.
    Reply askAbout(RemoteObject &object, const std::function<QByteArray(quint32 id)> &request,
                   const std::atomic_bool *stop, int timeoutMs);
    // The object is no longer needed; told to the process with the next request.
    void release(const RemoteObject &object);

    // A process that has used this much processor time is ended between two requests and the
    // next starts a fresh one, well before its limit could end it in the middle of one.
    void setRetireAfterCpuSeconds(double seconds) { m_retireCpuSeconds = seconds; }
    // How long one part of a drawing may take (kRenderTimeoutMs unless changed).
    void setRenderTimeoutMs(int ms) { m_renderTimeoutMs = ms; }
    int renderTimeoutMs() const { return m_renderTimeoutMs.load(); }

    // The running process, for tests: 0 when none runs.
    qint64 processId() const { return m_pid.load(); }
    // True while a request is with the process.
    bool busy() const { return m_busy.load(); }

private:
    Reply askLocked(const QByteArray &request, const std::atomic_bool *stop, int timeoutMs);
    bool lock(const std::atomic_bool *stop);
    void retireIfSpent();
    void kill();
    void sendReleases();

    const QString m_program;
    mutable QMutex m_mutex; // one request at a time
    const std::unique_ptr<RenderTransport> m_channelOwner;
    RenderTransport &m_channel;
    double m_retireCpuSeconds = protocol::kProcessCpuSeconds / 2.0;
    std::atomic_int m_renderTimeoutMs{kRenderTimeoutMs};
    quint64 m_generation = 0;
    std::atomic<qint64> m_pid{0};
    std::atomic_bool m_busy{false};
    QMutex m_releaseMutex;
    std::vector<std::pair<quint64, quint32>> m_releases;
};

} // namespace picture

// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/RenderClient.h"

#include "picture/PictureLog.h"
#include "picture/RenderChannel.h"
#include "picture/RenderThreadChannel.h"

#include <QCoreApplication>
#include <QDir>
#include <mutex>

#ifdef QUORVANE_RENDER_IN_PROCESS
// A build without the render process links its server into the program; declared here, not
// included, as nothing below it may use that floor's headers.
namespace render {
picture::InProcessServer serveInProcess();
}
#endif

namespace picture {

namespace {

// How long a waiting request sleeps between two looks at its stop flag.
constexpr int kLockSliceMs = 20;

QString &programOverride() {
    static QString path;
    return path;
}

// A maker set here takes precedence over any program path in shared().
InProcessServerMaker &inProcessOverride() {
#ifdef QUORVANE_RENDER_IN_PROCESS
    static InProcessServerMaker maker = &render::serveInProcess;
#else
    static InProcessServerMaker maker = nullptr;
#endif
    return maker;
}

QString defaultProgram() {
    if (!programOverride().isEmpty()) {
        return programOverride();
    }
#ifdef Q_OS_WIN
    const QString name = QStringLiteral("quorvane-render.exe");
#else
    const QString name = QStringLiteral("quorvane-render");
#endif
    return QDir(QCoreApplication::applicationDirPath()).filePath(name);
}

} // namespace

// m_channel refers into m_channelOwner, so the owner must stay declared before it in the class:
// members are initialised in that order.
RenderClient::RenderClient(QString program)
    : m_program(std::move(program)), m_channelOwner(std::make_unique<RenderChannel>()),
      m_channel(*m_channelOwner) {}

RenderClient::RenderClient(InProcessServerMaker maker)
    : m_channelOwner(std::make_unique<RenderThreadChannel>(maker)), m_channel(*m_channelOwner) {}

// Destroying the channel owner ends the process, as RenderChannel kills it in its destructor.
RenderClient::~RenderClient() = default;

RenderClient &RenderClient::shared() {
    // Built once, on the first call; an override set later no longer reaches this client.
    static RenderClient client = inProcessOverride() != nullptr ? RenderClient(inProcessOverride())
                                                                : RenderClient(defaultProgram());
    return client;
}

void RenderClient::setProgram(const QString &path) {
    programOverride() = path;
}

void RenderClient::setInProcessServer(InProcessServerMaker maker) {
    inProcessOverride() = maker;
}

// On true the mutex is held and the caller must unlock it; on false it is not held.
bool RenderClient::lock(const std::atomic_bool *stop) {
    // Waiting for another request ends as soon as this one is no longer wanted.
    while (!m_mutex.tryLock(kLockSliceMs)) {
        if (stop != nullptr && stop->load()) {
            return false;
        }
    }
    return true;
}

RenderClient::Reply RenderClient::ask(const QByteArray &request, const std::atomic_bool *stop,
                                      int timeoutMs) {
    if (!lock(stop)) {
        return Reply{Outcome::Stopped, {}, {}};
    }
    // Adopts the mutex lock() already took. Locking it again would deadlock, as QMutex is not
    // recursive.
    const std::unique_lock<QMutex> locker(m_mutex, std::adopt_lock);
    retireIfSpent();
    return askLocked(request, stop, timeoutMs);
}

void RenderClient::retireIfSpent() {
    // Between requests, so what the next one needs is opened again in the fresh process.
    if (m_channel.alive() && m_channel.cpuSeconds() >= m_retireCpuSeconds) {
        qCInfo(pictureLog) << "render process retired after" << m_channel.cpuSeconds()
                           << "s of processor time";
        kill();
    }
}

RenderClient::Reply RenderClient::askAbout(RemoteObject &object,
                                           const std::function<QByteArray(quint32 id)> &request,
                                           const std::atomic_bool *stop, int timeoutMs) {
    if (!lock(stop)) {
        return Reply{Outcome::Stopped, {}, {}};
    }
    const std::unique_lock<QMutex> locker(m_mutex, std::adopt_lock);
    retireIfSpent();
    // Both tests are needed. An object opened in generation 3 is stale once process 4 runs, but if
    // process 3 died and none has started since, the count is still 3 and only alive() tells.
    if (object.generation != m_generation || !m_channel.alive()) {
        protocol::Writer open{quint32(protocol::Request::Open)};
        open.u32(quint32(object.kind)).bytes(object.bytes).i32(object.page).u32(0);
        Reply opened = askLocked(open.message(), stop, kOpenTimeoutMs);
        if (!opened.answered()) {
            return opened;
        }
        protocol::Reader reader(opened.message);
        if (protocol::Answer(reader.u32()) != protocol::Answer::Done) {
            return Reply{Outcome::Failed, {}, {}};
        }
        object.id = reader.u32();
        // Read after askLocked, which may have just started a process and raised the count.
        object.generation = m_generation;
    }
    return askLocked(request(object.id), stop, timeoutMs);
}

void RenderClient::release(const RemoteObject &object) {
    if (object.generation == 0) {
        return;
    }
    // A mutex of its own, so that releasing does not wait behind a request that may hold m_mutex
    // for its whole time limit.
    const QMutexLocker locker(&m_releaseMutex);
    m_releases.emplace_back(object.generation, object.id);
}

void RenderClient::sendReleases() {
    std::vector<std::pair<quint64, quint32>> releases;
    {
        const QMutexLocker locker(&m_releaseMutex);
        // Swapped out so the sends below run without m_releaseMutex.
        releases.swap(m_releases);
    }
    for (const auto &[generation, id] : releases) {
        // An id counts only in the process that gave it: with generation 3 running, a queued (2,
        // 5) is dropped, since 5 may name another object there.
        if (generation == m_generation) {
            // No answer is read for a release; one would be taken for the answer to the next
            // request.
            m_channel.send(protocol::Writer(quint32(protocol::Request::Release)).u32(id).message());
        }
    }
}

RenderClient::Reply RenderClient::askLocked(const QByteArray &request, const std::atomic_bool *stop,
                                            int timeoutMs) {
    // Checked before anything is started or sent, so a request stopped while it waited for the
    // mutex costs no process.
    if (stop != nullptr && stop->load()) {
        return Reply{Outcome::Stopped, {}, {}};
    }
    if (!m_channel.alive()) {
        kill();
        if (!m_channel.start(m_program)) {
            qCWarning(pictureLog).noquote() << "render process did not start:" << m_program;
            return Reply{Outcome::Failed, {}, {}};
        }
        // Raised before sendReleases, so ids from the former process are skipped. The first
        // process gets 1, which leaves 0 to mean not open.
        ++m_generation;
        m_pid = m_channel.processId();
    }
    sendReleases();
    Reply reply;
    if (!m_channel.send(request)) {
        // The reply still has its default outcome, Failed.
        kill();
        return reply;
    }
    // The time limit starts once the request is sent; starting the process and sending do not
    // count towards it.
    const QDeadlineTimer deadline(timeoutMs);
    m_busy = true;
    const RenderTransport::Wait wait =
        m_channel.receive(&reply.message, &reply.pixels, stop, deadline);
    m_busy = false;
    switch (wait) {
    case RenderTransport::Wait::Answered:
        reply.outcome = Outcome::Answered;
        reply.generation = m_generation;
        return reply;
    case RenderTransport::Wait::Stopped:
        // Still busy with what nobody wants any more: the next request gets a fresh process.
        kill();
        return Reply{Outcome::Stopped, {}, {}};
    case RenderTransport::Wait::TimedOut:
        qCInfo(pictureLog) << "render process took too long";
        break;
    case RenderTransport::Wait::Broken:
        qCInfo(pictureLog) << "render process ended or answered out of turn";
        break;
    }
    // The process must go after a timeout, or its late answer would be read as the reply to the
    // next request.
    kill();
    return Reply{Outcome::Failed, {}, {}};
}

// m_generation is left alone: only a new start raises it, and until then alive() shows that
// objects must be reopened.
void RenderClient::kill() {
    m_channel.kill();
    m_pid = 0;
}

} // namespace picture

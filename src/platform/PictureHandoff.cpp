// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/PictureHandoff.h"

#include "picture/NativePath.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QTimer>
#include <QtEndian>
#include <utility>

#ifdef Q_OS_WIN
#include <QLocalServer>
#include <QLocalSocket>
#else
#include <QSocketNotifier>
#include <cerrno>
#include <cstring>
#include <list>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

namespace platform {

// Returns the whole frame, or empty bytes when the path cannot travel; messageFor passes that
// emptiness on and both sendPicture versions turn it into NotAccepted. "/a.png" gives 14 bytes:
// "QVP1", then 00 00 00 06, then the six bytes of the path.
QByteArray handoff::message(const QString &absolutePath) {
    // A name whose bytes are no text cannot travel as UTF-8 without becoming another name;
    // this copy opens it itself.
    if (picture::hasEscapedBytes(absolutePath)) {
        return {};
    }
    const QByteArray payload = absolutePath.toUtf8();
    // The limit counts UTF-8 bytes, not characters, and is the one readMessage enforces, so the
    // reader does not refuse a frame for its size.
    if (payload.isEmpty() || payload.size() > kMaxPayload) {
        return {};
    }
    // The explicit 4 leaves out the terminating zero of the kMagic array.
    QByteArray bytes(kMagic, 4);
    char size[4];
    qToBigEndian(quint32(payload.size()), size);
    bytes.append(size, 4);
    bytes.append(payload);
    return bytes;
}

// Judges everything received so far from the start, so callers pass the whole accumulated buffer
// again after each arrival. *path is written only when the answer is Complete.
handoff::Reading handoff::readMessage(const QByteArray &received, QString *path) {
    if (received.size() < kHeaderSize) {
        // A short buffer is judged by as much of the magic as has come: "QV" may still grow into a
        // message, "GE" is refused at once. An empty buffer counts as Incomplete, which lets a
        // caller try before anything has arrived.
        return QByteArray(kMagic, 4).startsWith(received.left(4)) ? Reading::Incomplete
                                                                  : Reading::Refused;
    }
    if (!received.startsWith(QByteArray(kMagic, 4))) {
        return Reading::Refused;
    }
    const quint32 size = qFromBigEndian<quint32>(received.constData() + 4);
    // The size is bounded before it is used below, so a huge announced number neither makes the
    // server wait for that much data nor overflows the sum.
    if (size == 0 || size > quint32(kMaxPayload)) {
        return Reading::Refused;
    }
    if (received.size() < kHeaderSize + qsizetype(size)) {
        return Reading::Incomplete;
    }
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode() converts lazily, when its result becomes a QString, so hasError() means something
    // only after this assignment. Bytes beyond the announced size are ignored.
    const QString text = decoder.decode(received.mid(kHeaderSize, size));
    if (decoder.hasError() || text.contains(QChar(u'\0')) || !QDir::isAbsolutePath(text)) {
        return Reading::Refused;
    }
    *path = QDir::cleanPath(text);
    return Reading::Complete;
}

// Folds NoListener and NotAccepted into false; a caller that must tell them apart uses
// sendPicture.
bool sendPictureToRunningCopy(const QString &socketPath, const QString &path, int timeoutMs) {
    return sendPicture(socketPath, path, timeoutMs) == SendOutcome::Accepted;
}

PictureHandoffServer::PictureHandoffServer(QString socketPath, QObject *parent)
    : QObject(parent), m_path(std::move(socketPath)) {}

PictureHandoffServer::~PictureHandoffServer() = default;

namespace {

// The message that hands path over, or nothing when it cannot travel.
QByteArray messageFor(const QString &path) {
    // The empty path is caught first because QFileInfo has no meaningful absolute path for it.
    return path.isEmpty() ? QByteArray() : handoff::message(QFileInfo(path).absoluteFilePath());
}

} // namespace

#ifdef Q_OS_WIN

// Named pipes through Qt Network, which the user-access option keeps to this user.
class PictureHandoffServer::Listener {
public:
    explicit Listener(PictureHandoffServer &owner) : m_owner(owner) {
        QObject::connect(&m_server, &QLocalServer::newConnection, &owner,
                         [this] { takeConnections(); });
    }

    bool listen(const QString &path, QString *problem) {
        // The option takes effect when the pipe is created, so it has to be set before listen().
        m_server.setSocketOptions(QLocalServer::UserAccessOption);
        if (!m_server.listen(path)) {
            *problem = m_server.errorString();
            return false;
        }
        return true;
    }

    // QLocalServer parents its sockets to itself, so its children are the connections. A dropped
    // one still counts until its deferred deletion has run.
    int openConnections() const { return int(m_server.findChildren<QLocalSocket *>().size()); }

private:
    // The deletion is deferred because this may run inside a signal of the socket or of the timer
    // it owns.
    static void drop(QLocalSocket *socket) {
        socket->abort();
        socket->deleteLater();
    }

    void takeConnections() {
        // One newConnection signal may stand for several waiting clients, so the queue is emptied.
        while (QLocalSocket *socket = m_server.nextPendingConnection()) {
            const QList<QLocalSocket *> open = m_server.findChildren<QLocalSocket *>();
            // The newcomer is already a child of the server here, hence > and not >=: with 64
            // others open the list has 65 entries and its first one goes.
            if (open.size() > handoff::kMaxOpenConnections) {
                drop(open.first());
            }
            // Room for the largest message, 8 + 65536 bytes, so a valid one can be peeked at in
            // full.
            socket->setReadBufferSize(handoff::kHeaderSize + handoff::kMaxPayload);
            // As a child of the socket the timer dies with it, and read() can find it without a
            // separate table.
            auto *deadline = new QTimer(socket);
            deadline->setSingleShot(true);
            QObject::connect(deadline, &QTimer::timeout, socket, [socket] { drop(socket); });
            deadline->start(m_owner.m_readTimeoutMs);
            QObject::connect(socket, &QLocalSocket::readyRead, &m_owner,
                             [this, socket] { read(socket); });
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            // Data may have come in before readyRead was connected, and no signal would follow for
            // it. With nothing there yet, read() just returns.
            read(socket);
        }
    }

    void read(QLocalSocket *socket) {
        QString path;
        // Peeking leaves the bytes in the socket's buffer, so the next readyRead sees the message
        // from its first byte again.
        switch (handoff::readMessage(socket->peek(socket->bytesAvailable()), &path)) {
        case handoff::Reading::Incomplete:
            return;
        case handoff::Reading::Refused:
            drop(socket);
            return;
        case handoff::Reading::Complete:
            break;
        }
        // From here the connection is finished: later bytes must not emit the same picture twice,
        // and the deadline must not abort the socket while the answer is on its way.
        QObject::disconnect(socket, &QLocalSocket::readyRead, &m_owner, nullptr);
        if (auto *deadline = socket->findChild<QTimer *>()) {
            deadline->stop();
        }
        socket->write(&handoff::kAccepted, 1);
        socket->flush();
        // Unlike abort(), this lets pending data go out before the socket closes.
        socket->disconnectFromServer();
        emit m_owner.pictureRequested(path);
    }

    PictureHandoffServer &m_owner;
    QLocalServer m_server;
};

SendOutcome sendPicture(const QString &socketPath, const QString &path, int timeoutMs) {
    const QByteArray bytes = messageFor(path);
    if (bytes.isEmpty()) {
        return SendOutcome::NotAccepted;
    }
    // One deadline covers connecting, writing and waiting for the answer. With 2000 ms in all and
    // 300 spent connecting, 1700 remain for the rest.
    const QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(int(deadline.remainingTime()))) {
        // Only these two errors show that nobody is listening; a timeout or other failure says
        // nothing about that and gives NotAccepted.
        return socket.error() == QLocalSocket::ServerNotFoundError ||
                       socket.error() == QLocalSocket::ConnectionRefusedError
                   ? SendOutcome::NoListener
                   : SendOutcome::NotAccepted;
    }
    socket.write(bytes);
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(int(deadline.remainingTime()))) {
            return SendOutcome::NotAccepted;
        }
    }
    // The buffer is looked at before waiting, since waitForReadyRead waits for new data and would
    // miss a byte that is already here.
    while (socket.bytesAvailable() < 1) {
        if (!socket.waitForReadyRead(int(deadline.remainingTime()))) {
            return SendOutcome::NotAccepted;
        }
    }
    char reply = 0;
    return socket.read(&reply, 1) == 1 && reply == handoff::kAccepted ? SendOutcome::Accepted
                                                                      : SendOutcome::NotAccepted;
}

#else

namespace {

// The folder is closed to other users already; on Linux the peer's user id is checked too.
bool peerIsThisUser([[maybe_unused]] int descriptor) {
#ifdef Q_OS_LINUX
    struct ucred peer {};
    socklen_t size = sizeof peer;
    // The kernel recorded these credentials for the peer, so the client cannot state them itself.
    // A failed query counts as another user.
    if (::getsockopt(descriptor, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0) {
        return false;
    }
    return peer.uid == ::geteuid();
#else
    return true;
#endif
}

// path as a socket address; false when it does not fit.
bool addressOf(const QString &path, sockaddr_un *address) {
    const QByteArray native = QFile::encodeName(path);
    // An embedded zero would cut the name short, and >= keeps one byte for the terminator: where
    // sun_path has 108 bytes, 107 is the longest name.
    if (native.isEmpty() || native.contains('\0') ||
        size_t(native.size()) >= sizeof address->sun_path) {
        return false;
    }
    *address = {};
    address->sun_family = AF_UNIX;
    // The terminator is not copied; it comes from the zeroed structure.
    std::memcpy(address->sun_path, native.constData(), size_t(native.size()));
    return true;
}

int newStreamSocket() {
    // Non-blocking, so that waiting happens in the event loop or in waitFor under a deadline;
    // close-on-exec, so that a started program does not inherit the socket.
    return ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
}

// Waits for events on descriptor until deadline; false on a timeout or an error.
bool waitFor(int descriptor, short events, const QDeadlineTimer &deadline) {
    pollfd entry{descriptor, events, 0};
    while (true) {
        // The time left is worked out anew on each round, so interrupting signals do not lengthen
        // the wait. It is kept at zero or more because a negative timeout makes poll block without
        // limit.
        const int result = ::poll(&entry, 1, int(std::max<qint64>(deadline.remainingTime(), 0)));
        if (result > 0) {
            // poll also wakes for an error or hang-up that was not asked for; without the wanted
            // event that counts as failure.
            return (entry.revents & events) != 0;
        }
        if (result == 0 || errno != EINTR) {
            return false;
        }
    }
}

// Closes a descriptor on every way out.
class Descriptor {
public:
    explicit Descriptor(int descriptor) : m_descriptor(descriptor) {}
    ~Descriptor() {
        if (m_descriptor >= 0) {
            ::close(m_descriptor);
        }
    }
    // A copy would close the same number twice, and by then it could belong to another file.
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return m_descriptor; }

private:
    int m_descriptor;
};

} // namespace

// Plain stream sockets watched by notifiers on the owner's thread, so the running copy needs
// no network library.
class PictureHandoffServer::Listener {
public:
    explicit Listener(PictureHandoffServer &owner) : m_owner(owner) {}

    ~Listener() {
        // A Connection does not close its own descriptor, so those still open are closed here.
        for (const Connection &connection : m_open) {
            ::close(connection.descriptor);
        }
        if (m_descriptor >= 0) {
            ::close(m_descriptor);
        }
        // The socket file goes with this copy, unless another one has taken its name since.
        struct stat info {};
        // Device and inode identify the very file that was bound, not just its name. m_socketFile
        // stays empty when listen() failed before that point, and then nothing is removed.
        if (!m_socketFile.isEmpty() && ::lstat(m_socketFile.constData(), &info) == 0 &&
            info.st_dev == m_bound.st_dev && info.st_ino == m_bound.st_ino) {
            ::unlink(m_socketFile.constData());
        }
    }

    Listener(const Listener &) = delete;
    Listener &operator=(const Listener &) = delete;

    bool listen(const QString &path, QString *problem) {
        sockaddr_un address{};
        if (!addressOf(path, &address)) {
            *problem = QStringLiteral("the socket path is too long");
            return false;
        }
        struct stat info {};
        // lstat does not follow a symbolic link, so a link at this path is refused like any other
        // file that is not a socket. Only a socket is removed, which bind needs because it fails
        // on an existing name.
        if (::lstat(address.sun_path, &info) == 0) {
            if (!S_ISSOCK(info.st_mode)) {
                *problem = QStringLiteral("is not a socket");
                return false;
            }
            ::unlink(address.sun_path);
        }
        m_descriptor = newStreamSocket();
        // The mode is set between bind and listen, so no client can connect before it applies. The
        // chain stops at the first failure, leaving errno to describe that call.
        if (m_descriptor < 0 ||
            ::bind(m_descriptor, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
            ::chmod(address.sun_path, 0600) != 0 || ::listen(m_descriptor, SOMAXCONN) != 0) {
            *problem = QString::fromLocal8Bit(std::strerror(errno));
            // The descriptor may be open already; the destructor closes it when the server resets
            // its listener.
            return false;
        }
        if (::lstat(address.sun_path, &m_bound) == 0) {
            m_socketFile = QByteArray(address.sun_path);
        }
        m_incoming = std::make_unique<QSocketNotifier>(m_descriptor, QSocketNotifier::Read);
        QObject::connect(m_incoming.get(), &QSocketNotifier::activated, &m_owner,
                         [this] { takeConnections(); });
        m_retry.setSingleShot(true);
        // The other half of the pause in takeConnections: accepting resumes when the timer fires.
        QObject::connect(&m_retry, &QTimer::timeout, &m_owner,
                         [this] { m_incoming->setEnabled(true); });
        return true;
    }

    int openConnections() const { return int(m_open.size()); }

private:
    // Kept in a std::list because the signal handlers hold iterators to their entry, which stay
    // valid while other entries are added, moved or erased.
    struct Connection {
        int descriptor = -1;
        QByteArray received;
        std::unique_ptr<QSocketNotifier> notifier;
        std::unique_ptr<QTimer> deadline;
    };
    using Connections = std::list<Connection>;

    // Accepts until the queue is empty, which the non-blocking socket reports as EAGAIN.
    void takeConnections() {
        while (true) {
            const int descriptor =
                ::accept4(m_descriptor, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (descriptor < 0) {
                // A signal, or a client that gave up while queued, says nothing about the next one
                // in the queue.
                if (errno == EINTR || errno == ECONNABORTED) {
                    continue;
                }
                // Ending the longest idle connection frees one descriptor, and the accept is tried
                // again. The list shrinks each time, so this cannot go on for ever.
                if ((errno == EMFILE || errno == ENFILE) && !m_open.empty()) {
                    dropOldest();
                    continue;
                }
                if (errno != EAGAIN && errno != EWOULDBLOCK) {
                    // Out of descriptors with none of ours to give back: listen again shortly
                    // rather than spin or stop listening for good.
                    m_incoming->setEnabled(false);
                    m_retry.start(100);
                }
                return;
            }
            // Checked before the cap, so another user's connection cannot push out one of this
            // user's.
            if (!peerIsThisUser(descriptor)) {
                ::close(descriptor);
                continue;
            }
            // The newcomer is not in the list yet, hence >=: with 64 open, one goes first and the
            // count stays at 64.
            if (int(m_open.size()) >= handoff::kMaxOpenConnections) {
                dropOldest();
            }
            watch(descriptor);
        }
    }

    void watch(int descriptor) {
        Connection &connection = m_open.emplace_back();
        connection.descriptor = descriptor;
        connection.notifier =
            std::make_unique<QSocketNotifier>(descriptor, QSocketNotifier::Read, &m_owner);
        connection.deadline = std::make_unique<QTimer>(&m_owner);
        const auto where = std::prev(m_open.end());
        // A client gets one deadline for the whole message, so a trickle holds nothing up.
        connection.deadline->setSingleShot(true);
        QObject::connect(connection.deadline.get(), &QTimer::timeout, &m_owner,
                         [this, where] { drop(where); });
        connection.deadline->start(m_owner.m_readTimeoutMs);
        QObject::connect(connection.notifier.get(), &QSocketNotifier::activated, &m_owner,
                         [this, where] { read(where); });
        // Bytes may already be waiting. This call can erase the entry, so neither connection nor
        // where may be used after it.
        read(where);
    }

    void read(Connections::iterator where) {
        Connection &connection = *where;
        // Never more than one message is buffered.
        const qsizetype room =
            handoff::kHeaderSize + handoff::kMaxPayload - connection.received.size();
        const qsizetype before = connection.received.size();
        // The buffer grows to the full limit for the call and then shrinks to what came. Room is
        // above zero here: a buffer of 8 + 65536 bytes is either Complete or Refused, and both end
        // the connection.
        connection.received.resize(before + room);
        const ssize_t got =
            ::recv(connection.descriptor, connection.received.data() + before, size_t(room), 0);
        connection.received.resize(before + std::max<ssize_t>(got, 0));
        // Nothing to read at the moment; the connection stays and its deadline keeps running.
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
            return;
        }
        // Zero means the client closed its side. Its message was still incomplete, since a
        // complete one ends the connection.
        if (got <= 0) {
            drop(where);
            return;
        }
        // The connection that spoke last is the last to make room for a newcomer.
        m_open.splice(m_open.end(), m_open, where);
        QString path;
        switch (handoff::readMessage(connection.received, &path)) {
        case handoff::Reading::Incomplete:
            return;
        case handoff::Reading::Refused:
            drop(where);
            return;
        case handoff::Reading::Complete:
            break;
        }
        // One message per connection: the answer, then the connection ends.
        [[maybe_unused]] const ssize_t sent =
            ::send(connection.descriptor, &handoff::kAccepted, 1, MSG_NOSIGNAL);
        drop(where);
        // Emitted after the drop, so a slot that runs for long or opens an event loop finds this
        // connection gone. The path is a local that outlives the erased entry.
        emit m_owner.pictureRequested(path);
    }

    // The front is the connection silent the longest, because read() moves each one that speaks to
    // the end.
    void dropOldest() { drop(m_open.begin()); }

    void drop(Connections::iterator where) {
        // The notifier or timer may be the one whose signal runs now, perhaps in an event loop
        // that a slot of pictureRequested opened: they go once control is back in the loop, or
        // with the server.
        where->notifier->setEnabled(false);
        where->deadline->stop();
        where->notifier.release()->deleteLater();
        where->deadline.release()->deleteLater();
        ::close(where->descriptor);
        // Last, because it ends the life of where, which the handlers also hold; they are switched
        // off by now.
        m_open.erase(where);
    }

    PictureHandoffServer &m_owner;
    int m_descriptor = -1;
    QByteArray m_socketFile;
    struct stat m_bound {};
    std::unique_ptr<QSocketNotifier> m_incoming;
    QTimer m_retry;
    Connections m_open;
};

SendOutcome sendPicture(const QString &socketPath, const QString &path, int timeoutMs) {
    const QByteArray bytes = messageFor(path);
    if (bytes.isEmpty()) {
        return SendOutcome::NotAccepted;
    }
    sockaddr_un address{};
    // The server's listen() refuses the same path by the same test, so nobody can be listening
    // there.
    if (!addressOf(socketPath, &address)) {
        return SendOutcome::NoListener;
    }
    const QDeadlineTimer deadline(timeoutMs);
    const Descriptor socket(newStreamSocket());
    if (socket.get() < 0) {
        return SendOutcome::NotAccepted;
    }
    // A full backlog refuses at once; the listener drains it, so try again within the time.
    while (::connect(socket.get(), reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        if (errno == EINTR) {
            continue;
        }
        if (errno == EAGAIN && !deadline.hasExpired()) {
            ::poll(nullptr, 0, 5);
            continue;
        }
        // The connection is still being made. Once the socket is writable, SO_ERROR tells whether
        // that succeeded.
        if (errno == EINPROGRESS) {
            int error = 0;
            socklen_t size = sizeof error;
            if (!waitFor(socket.get(), POLLOUT, deadline) ||
                ::getsockopt(socket.get(), SOL_SOCKET, SO_ERROR, &error, &size) != 0 ||
                error != 0) {
                return SendOutcome::NotAccepted;
            }
            break;
        }
        // ENOENT means there is no socket file, ECONNREFUSED one that nobody listens on any more.
        // A backlog still full at the deadline arrives here as EAGAIN and gives NotAccepted.
        return errno == ENOENT || errno == ECONNREFUSED ? SendOutcome::NoListener
                                                        : SendOutcome::NotAccepted;
    }
    qsizetype written = 0;
    while (written < bytes.size()) {
        // send may take only part of the message, so each round goes on from written. MSG_NOSIGNAL
        // turns a peer that has gone into an error instead of a SIGPIPE that would end the
        // process.
        const ssize_t sent = ::send(socket.get(), bytes.constData() + written,
                                    size_t(bytes.size() - written), MSG_NOSIGNAL);
        if (sent > 0) {
            written += sent;
        } else if (sent < 0 && errno == EINTR) {
            continue;
        } else if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!waitFor(socket.get(), POLLOUT, deadline)) {
                return SendOutcome::NotAccepted;
            }
        } else {
            return SendOutcome::NotAccepted;
        }
    }
    char reply = 0;
    while (true) {
        // Zero means the server closed without an answer, as it does for a refused message, and
        // falls through to NotAccepted.
        const ssize_t got = ::recv(socket.get(), &reply, 1, 0);
        if (got == 1) {
            return reply == handoff::kAccepted ? SendOutcome::Accepted : SendOutcome::NotAccepted;
        }
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) &&
            waitFor(socket.get(), POLLIN, deadline)) {
            continue;
        }
        return SendOutcome::NotAccepted;
    }
}

#endif

bool PictureHandoffServer::listen(QString *problem) {
    // Assigning destroys an earlier listener first, so its socket is closed before the new one
    // binds the same path.
    m_listener = std::make_unique<Listener>(*this);
    if (!m_listener->listen(m_path, problem)) {
        // A failed listener is not kept, so a null m_listener means not listening and
        // openConnections() answers 0.
        m_listener.reset();
        return false;
    }
    return true;
}

int PictureHandoffServer::openConnections() const {
    return m_listener ? m_listener->openConnections() : 0;
}

} // namespace platform

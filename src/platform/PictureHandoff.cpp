// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/PictureHandoff.h"

#include "picture/NativePath.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QStringDecoder>
#include <QTimer>
#include <QtEndian>
#include <utility>

#ifdef Q_OS_UNIX
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace platform {

namespace {

// The folder is closed to other users already; on Linux the peer's user id is checked too.
bool peerIsThisUser([[maybe_unused]] const QLocalSocket &socket) {
#ifdef Q_OS_LINUX
    struct ucred peer {};
    socklen_t size = sizeof peer;
    if (::getsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0) {
        return false;
    }
    return peer.uid == ::geteuid();
#else
    return true;
#endif
}

void drop(QLocalSocket *socket) {
    socket->abort();
    socket->deleteLater();
}

} // namespace

QByteArray handoff::message(const QString &absolutePath) {
    // A name whose bytes are no text cannot travel as UTF-8 without becoming another name;
    // this copy opens it itself.
    if (picture::hasEscapedBytes(absolutePath)) {
        return {};
    }
    const QByteArray payload = absolutePath.toUtf8();
    if (payload.isEmpty() || payload.size() > kMaxPayload) {
        return {};
    }
    QByteArray bytes(kMagic, 4);
    char size[4];
    qToBigEndian(quint32(payload.size()), size);
    bytes.append(size, 4);
    bytes.append(payload);
    return bytes;
}

PictureHandoffServer::PictureHandoffServer(QString socketPath, QObject *parent)
    : QObject(parent), m_path(std::move(socketPath)) {
    connect(&m_server, &QLocalServer::newConnection, this, &PictureHandoffServer::takeConnections);
}

PictureHandoffServer::~PictureHandoffServer() = default;

bool PictureHandoffServer::listen(QString *problem) {
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
#ifdef Q_OS_UNIX
    struct stat info {};
    if (::lstat(QFile::encodeName(m_path).constData(), &info) == 0) {
        if (!S_ISSOCK(info.st_mode)) {
            *problem = QStringLiteral("is not a socket");
            return false;
        }
        QLocalServer::removeServer(m_path);
    }
#endif
    if (!m_server.listen(m_path)) {
        *problem = m_server.errorString();
        return false;
    }
    return true;
}

void PictureHandoffServer::takeConnections() {
    while (QLocalSocket *socket = m_server.nextPendingConnection()) {
        if (!peerIsThisUser(*socket)) {
            drop(socket);
            continue;
        }
        // Never more than one message is buffered, and a client gets one deadline for all of
        // it, so neither a flood nor a trickle holds anything up.
        socket->setReadBufferSize(handoff::kHeaderSize + handoff::kMaxPayload);
        auto *deadline = new QTimer(socket);
        deadline->setSingleShot(true);
        connect(deadline, &QTimer::timeout, socket, [socket] { drop(socket); });
        deadline->start(m_readTimeoutMs);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readMessage(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        readMessage(socket);
    }
}

void PictureHandoffServer::readMessage(QLocalSocket *socket) {
    if (socket->bytesAvailable() < handoff::kHeaderSize) {
        return;
    }
    const QByteArray header = socket->peek(handoff::kHeaderSize);
    if (!header.startsWith(QByteArray(handoff::kMagic, 4))) {
        drop(socket);
        return;
    }
    const quint32 size = qFromBigEndian<quint32>(header.constData() + 4);
    if (size == 0 || size > quint32(handoff::kMaxPayload)) {
        drop(socket);
        return;
    }
    if (socket->bytesAvailable() < handoff::kHeaderSize + qint64(size)) {
        return;
    }
    socket->skip(handoff::kHeaderSize);
    const QByteArray payload = socket->read(size);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString path = decoder.decode(payload);
    if (decoder.hasError() || path.contains(QChar(u'\0')) || !QDir::isAbsolutePath(path)) {
        drop(socket);
        return;
    }
    // One message per connection: nothing more is read, and the deadline no longer applies.
    disconnect(socket, &QLocalSocket::readyRead, this, nullptr);
    if (auto *deadline = socket->findChild<QTimer *>()) {
        deadline->stop();
    }
    socket->write(&handoff::kAccepted, 1);
    socket->flush();
    socket->disconnectFromServer();
    emit pictureRequested(QDir::cleanPath(path));
}

SendOutcome sendPicture(const QString &socketPath, const QString &path, int timeoutMs) {
    if (path.isEmpty()) {
        return SendOutcome::NotAccepted;
    }
    const QByteArray bytes = handoff::message(QFileInfo(path).absoluteFilePath());
    if (bytes.isEmpty()) {
        return SendOutcome::NotAccepted;
    }
    const QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(int(deadline.remainingTime()))) {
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
    while (socket.bytesAvailable() < 1) {
        if (!socket.waitForReadyRead(int(deadline.remainingTime()))) {
            return SendOutcome::NotAccepted;
        }
    }
    char reply = 0;
    return socket.read(&reply, 1) == 1 && reply == handoff::kAccepted ? SendOutcome::Accepted
                                                                      : SendOutcome::NotAccepted;
}

bool sendPictureToRunningCopy(const QString &socketPath, const QString &path, int timeoutMs) {
    return sendPicture(socketPath, path, timeoutMs) == SendOutcome::Accepted;
}

} // namespace platform

// SPDX-License-Identifier: GPL-3.0-or-later
// Carries a second copy's command-line picture to the copy already running for the same user,
// over a local socket in their private folder: one size-prefixed UTF-8 path per connection.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <memory>

namespace platform {

namespace handoff {
// A message: the four bytes of kMagic, the payload's size as a 32-bit big-endian number, then
// the picture's absolute path in UTF-8.
inline constexpr char kMagic[] = "QVP1";
inline constexpr int kHeaderSize = 8;
inline constexpr qsizetype kMaxPayload = 64 * 1024;
inline constexpr char kAccepted = '\x01';
inline constexpr int kDefaultReadTimeoutMs = 2000;
// Connections held open at once, far below the descriptor limit: a client over the cap makes
// room by ending the connection that has been idle longest.
inline constexpr int kMaxOpenConnections = 64;

// The message for path; empty when path is empty or too long to be sent.
QByteArray message(const QString &absolutePath);

enum class Reading { Incomplete, Refused, Complete };
// What the bytes received so far on a connection come to; *path is set once Complete.
Reading readMessage(const QByteArray &received, QString *path);
} // namespace handoff

// The running copy's end: emits pictureRequested for each well-formed message from this user.
// Anything else (garbage, an oversized or unfinished message, a client that sends nothing
// within the read timeout, another user's connection) is dropped without a word.
class PictureHandoffServer : public QObject {
    Q_OBJECT
public:
    explicit PictureHandoffServer(QString socketPath, QObject *parent = nullptr);
    ~PictureHandoffServer() override;

    // Listens at the socket path, taking over the socket a copy that died left behind; the
    // caller holds the one-copy lock, so no live copy listens there.
    bool listen(QString *problem);
    void setReadTimeout(int milliseconds) { m_readTimeoutMs = milliseconds; }
    // Connections open now, not counting the listening socket.
    int openConnections() const;

signals:
    void pictureRequested(const QString &absolutePath);

private:
    class Listener;
    friend class Listener;

    QString m_path;
    int m_readTimeoutMs = handoff::kDefaultReadTimeoutMs;
    std::unique_ptr<Listener> m_listener;
};

enum class SendOutcome {
    Accepted,
    NoListener,  // nobody listens at the socket (yet, or any more): nothing was sent
    NotAccepted, // sent, or the path cannot be sent, and no acceptance came in time
};

// The second copy's end: sends path (made absolute here, against this process's working
// folder) and waits up to timeoutMs for the running copy to accept it.
SendOutcome sendPicture(const QString &socketPath, const QString &path, int timeoutMs);
bool sendPictureToRunningCopy(const QString &socketPath, const QString &path, int timeoutMs);

} // namespace platform

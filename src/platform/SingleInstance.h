// SPDX-License-Identifier: GPL-3.0-or-later
// Whether another copy of the program already runs for this user on this display, and the way
// a second copy hands its command-line picture to that one. A copy that crashed leaves no lock
// that blocks the next start; no other user can take or fake the lock.
#pragma once

#include <QObject>
#include <QString>
#include <memory>

namespace platform {

class InstanceLock;
class PictureHandoffServer;

class SingleInstance : public QObject {
    Q_OBJECT
public:
    // What became of a second copy's picture.
    enum class Handover {
        Accepted,          // the running copy took it
        NoPicture,         // there was nothing to hand over
        Failed,            // nobody took it in time: this copy should open it itself
        BecameRunningCopy, // the running copy ended first: this copy holds the lock now
    };

    // lockName lets tests use a lock of their own; the program uses the default. Copies on
    // different displays each have their own lock and socket.
    explicit SingleInstance(const QString &lockName = QStringLiteral("quorvane"),
                            QObject *parent = nullptr);
    ~SingleInstance() override;

    // True when another running copy holds the lock. The first call takes the lock if it is
    // free and then listens for pictures from later copies. Where the lock cannot be kept
    // safely, this copy runs without the one-copy rule (false) and says so on standard error.
    bool anotherInstanceRunning();

    // Whether the one-copy rule applies: the lock was taken or found held.
    bool ruleInForce() const { return m_inForce; }

    // For a second copy: hands picturePath (relative to this process's working folder, or
    // absolute) to the running copy. False when there is no picture or it was not accepted.
    bool sendToRunningCopy(const QString &picturePath, int timeoutMs = 5000) const;

    // For a second copy: hands picturePath over as sendToRunningCopy does, but where nobody
    // listens yet (the running copy has taken the lock and not yet opened its socket, or has
    // just ended) it tries again until timeoutMs have passed, and takes the lock itself once it
    // is free, listening from then on.
    Handover handOver(const QString &picturePath, int timeoutMs = 5000);

    // The name of the lock as this display's copies share it: lockName and the display key.
    static QString instanceName(const QString &lockName);
    // Empty when this user has no private folder to keep them in.
    static QString lockFilePath(const QString &lockName);
    static QString socketPath(const QString &lockName);

    // What tells this process's display apart from the user's others, made fit for a file
    // name: the X display without its screen number ("host:0", ":1"), else the Wayland
    // display; empty where the environment names neither.
    static QString displayKey();

signals:
    // In the running copy: a later copy was started with this picture (an absolute path).
    void pictureRequested(const QString &absolutePath);

private:
    bool listenForLaterCopies();

    QString m_lockName;
    std::unique_ptr<InstanceLock> m_lock;
    std::unique_ptr<PictureHandoffServer> m_handoff;
    bool m_checked = false;
    bool m_other = false;
    bool m_inForce = false;
};

} // namespace platform

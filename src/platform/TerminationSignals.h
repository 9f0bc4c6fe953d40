// SPDX-License-Identifier: GPL-3.0-or-later
// SIGTERM, SIGHUP and SIGINT taken the safe way: the handler only writes the signal's number
// to a pipe, and the event loop reads it and reports it, so whatever the program does about it
// runs as ordinary code. Elsewhere than on Unix it does nothing.
#pragma once

#include <QObject>

class QSocketNotifier;

namespace platform {

class TerminationSignals final : public QObject {
    Q_OBJECT
public:
    // Installs the handlers; one instance at a time.
    explicit TerminationSignals(QObject *parent = nullptr);
    // Puts the earlier handlers back.
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals &) = delete;
    TerminationSignals &operator=(const TerminationSignals &) = delete;

    // Ends the process as the signal would have without a handler, so whoever sent it sees it
    // did: the default action is put back and the signal raised again.
    [[noreturn]] static void endBy(int signal);

signals:
    void received(int signal);

private:
    void readSignal();

    QSocketNotifier *m_notifier = nullptr;
};

} // namespace platform

// SPDX-License-Identifier: GPL-3.0-or-later
// Another program owning the X clipboard, written with raw xcb for the suite: on a connection and
// a thread of its own it offers its types and answers each request as its script says, at once,
// in increments, refusing, or never; it notes which types it was asked for.
#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <atomic>
#include <mutex>
#include <thread>

namespace testing {

struct OfferedType {
    QByteArray name; // such as "image/png"
    QByteArray bytes;
};

class ClipboardOwner {
public:
    enum class Answer {
        AtOnce,       // the data in one property
        InIncrements, // announced as INCR, then piece by piece
        Refusing,     // the list of types, then no data for any of them
        Never,        // no answer to any request, the list of types included
    };
    struct Script {
        QList<OfferedType> types;
        Answer answer = Answer::AtOnce;
        int pieceBytes = 4096;
        // The size an incremental transfer announces; negative for the size it sends.
        qint64 announcedBytes = -1;
    };

    // Takes the clipboard of display and starts answering, if it can (see started()).
    ClipboardOwner(QByteArray display, Script script);
    // Gives up the clipboard and ends the thread.
    ~ClipboardOwner();
    ClipboardOwner(const ClipboardOwner &) = delete;
    ClipboardOwner &operator=(const ClipboardOwner &) = delete;

    // Whether any program owns the clipboard of display.
    static bool anyOwner(const QByteArray &display);

    // Whether it owns the clipboard and answers; if not, error() says why.
    bool started() const { return m_thread.joinable(); }
    QString error() const { return m_error; }
    // The types asked for so far, in order, TARGETS for the list of types.
    QStringList asked() const;
    // The pieces an incremental transfer has put so far, its end included.
    int piecesSent() const { return m_pieces.load(); }

private:
    struct Connection;
    bool start();
    void run(Connection *connection);

    QByteArray m_display;
    Script m_script;
    QString m_error;
    std::thread m_thread;
    std::atomic_bool m_stop{false};
    std::atomic_int m_pieces{0};
    mutable std::mutex m_mutex;
    QStringList m_asked;
};

} // namespace testing

// SPDX-License-Identifier: GPL-3.0-or-later
// Bytes and a descriptor over a local stream socket: a descriptor travels with its message, a
// peer's extra descriptors are closed, a long message arrives whole, a silent, trickling or
// gone peer or an announced length above the limit ends the receive with its reason, and a
// send to a gone peer fails without a signal.
#include "picture/FdPassing.h"

#include <QTest>

#ifdef Q_OS_LINUX
#include <QtEndian>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using picture::receiveExactly;
using picture::receiveMessage;
using picture::sendWithFd;
using picture::TransferStatus;
using picture::UniqueFd;

Q_DECLARE_METATYPE(TransferStatus)

namespace {

constexpr int kLimitMs = 150;

struct SocketPair {
    UniqueFd near;
    UniqueFd far;
};

SocketPair socketPair() {
    int ends[2] = {-1, -1};
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        qFatal("socketpair: %s", std::strerror(errno));
    }
    return {UniqueFd(ends[0]), UniqueFd(ends[1])};
}

struct Pipe {
    UniqueFd read;
    UniqueFd write;
};

Pipe makePipe() {
    int ends[2] = {-1, -1};
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        qFatal("pipe2: %s", std::strerror(errno));
    }
    return {UniqueFd(ends[0]), UniqueFd(ends[1])};
}

QByteArray framed(const QByteArray &body) {
    QByteArray message(4, '\0');
    qToLittleEndian<quint32>(quint32(body.size()), message.data());
    return message + body;
}

bool writeAll(int fd, const QByteArray &bytes) {
    return ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
}

// What a read of a pipe's read end gives: 0 once every write end is closed.
ssize_t readOne(int fd) {
    char byte = 0;
    return ::read(fd, &byte, 1);
}

} // namespace

class TestFdPassing : public QObject {
    Q_OBJECT

private slots:
    void descriptorTravelsWithItsMessage() {
        SocketPair pair = socketPair();
        Pipe pipe = makePipe();
        QCOMPARE(sendWithFd(pair.near.get(), framed("open"), pipe.write.get(), kLimitMs),
                 TransferStatus::Done);
        pipe.write.reset();

        picture::ReceivedBytes received = receiveMessage(pair.far.get(), 64, kLimitMs);
        QCOMPARE(received.status, TransferStatus::Done);
        QCOMPARE(received.bytes, QByteArray("open"));
        QVERIFY(received.fd.isValid());
        QVERIFY((::fcntl(received.fd.get(), F_GETFD) & FD_CLOEXEC) != 0);
        // The received end writes into the pipe the test made.
        QCOMPARE(::write(received.fd.get(), "x", 1), ssize_t(1));
        QCOMPARE(readOne(pipe.read.get()), ssize_t(1));
    }

    void extraDescriptorsAreClosed() {
        SocketPair pair = socketPair();
        Pipe pipes[3] = {makePipe(), makePipe(), makePipe()};
        // A peer that attaches three descriptors to one byte, and then one more to the next.
        int fds[3] = {pipes[0].write.get(), pipes[1].write.get(), pipes[2].write.get()};
        char control[CMSG_SPACE(sizeof fds)] = {};
        char byte = 'a';
        iovec part{&byte, 1};
        msghdr message{};
        message.msg_iov = &part;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        cmsghdr *header = CMSG_FIRSTHDR(&message);
        header->cmsg_level = SOL_SOCKET;
        header->cmsg_type = SCM_RIGHTS;
        header->cmsg_len = CMSG_LEN(sizeof fds);
        std::memcpy(CMSG_DATA(header), fds, sizeof fds);
        QCOMPARE(::sendmsg(pair.near.get(), &message, 0), ssize_t(1));
        Pipe late = makePipe();
        QCOMPARE(sendWithFd(pair.near.get(), QByteArray("b"), late.write.get(), kLimitMs),
                 TransferStatus::Done);
        for (Pipe &pipe : pipes) {
            pipe.write.reset();
        }
        late.write.reset();

        picture::ReceivedBytes received = receiveExactly(pair.far.get(), 2, kLimitMs);
        QCOMPARE(received.status, TransferStatus::Done);
        QCOMPARE(received.bytes, QByteArray("ab"));
        // The first is kept: its pipe still has a writer.
        QVERIFY(received.fd.isValid());
        QVERIFY(::fcntl(pipes[0].read.get(), F_SETFL, O_NONBLOCK) == 0);
        QCOMPARE(readOne(pipes[0].read.get()), ssize_t(-1));
        QCOMPARE(errno, EAGAIN);
        // The others were closed on arrival: their pipes have no writer left.
        QCOMPARE(readOne(pipes[1].read.get()), ssize_t(0));
        QCOMPARE(readOne(pipes[2].read.get()), ssize_t(0));
        QCOMPARE(readOne(late.read.get()), ssize_t(0));
    }

    void longMessageArrivesWhole() {
        SocketPair pair = socketPair();
        QByteArray body(8 << 20, '\0');
        for (qsizetype i = 0; i < body.size(); ++i) {
            body[i] = char(i * 31 + i / 4096);
        }
        const QByteArray message = framed(body);
        TransferStatus sent = TransferStatus::Failed;
        // Far more than the socket holds: the sender waits for room as the receiver reads.
        std::thread sender([&] { sent = sendWithFd(pair.near.get(), message, -1, 30000); });
        picture::ReceivedBytes received = receiveMessage(pair.far.get(), body.size(), 30000);
        sender.join();
        QCOMPARE(sent, TransferStatus::Done);
        QCOMPARE(received.status, TransferStatus::Done);
        QVERIFY(received.bytes == body);
        QVERIFY(!received.fd.isValid());
    }

    void receiveEndsWithItsReason_data() {
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<bool>("peerCloses");
        QTest::addColumn<TransferStatus>("status");
        QTest::newRow("silent peer") << QByteArray() << false << TransferStatus::TimedOut;
        QTest::newRow("peer sends part of the length and stops")
            << QByteArray("\x10\0", 2) << false << TransferStatus::TimedOut;
        QTest::newRow("peer sends part of the body and stops")
            << framed("complete body").left(9) << false << TransferStatus::TimedOut;
        QTest::newRow("peer gone before a byte") << QByteArray() << true << TransferStatus::Closed;
        QTest::newRow("peer gone within the body")
            << framed("complete body").left(9) << true << TransferStatus::Closed;
        QTest::newRow("length above the limit")
            << framed(QByteArray(65, 'x')) << false << TransferStatus::TooLong;
        QTest::newRow("length of 4 GiB less one")
            << QByteArray("\xff\xff\xff\xff", 4) << false << TransferStatus::TooLong;
    }

    void receiveEndsWithItsReason() {
        QFETCH(QByteArray, sent);
        QFETCH(bool, peerCloses);
        QFETCH(TransferStatus, status);
        SocketPair pair = socketPair();
        QVERIFY(writeAll(pair.near.get(), sent));
        if (peerCloses) {
            pair.near.reset();
        }
        const picture::ReceivedBytes received = receiveMessage(pair.far.get(), 64, kLimitMs);
        QCOMPARE(received.status, status);
        QVERIFY(!received.error.isEmpty());
        if (status == TransferStatus::TooLong && sent.size() > 4) {
            // Nothing of the body was taken: it is still there to read.
            QVERIFY(receiveExactly(pair.far.get(), 1, kLimitMs).ok());
        }
    }

    void sendToGonePeerFailsWithoutSignal() {
        SocketPair pair = socketPair();
        pair.far.reset();
        QString error;
        // Without MSG_NOSIGNAL this would end the test process with SIGPIPE.
        QCOMPARE(sendWithFd(pair.near.get(), framed("lost"), -1, kLimitMs, &error),
                 TransferStatus::Closed);
        QVERIFY(!error.isEmpty());
    }

    void descriptorNeedsAByte() {
        SocketPair pair = socketPair();
        Pipe pipe = makePipe();
        QCOMPARE(sendWithFd(pair.near.get(), QByteArray(), pipe.write.get(), kLimitMs),
                 TransferStatus::Failed);
    }
};

#else

class TestFdPassing : public QObject {
    Q_OBJECT

private slots:
    void noPassingHere() {
        QCOMPARE(picture::sendWithFd(0, QByteArray("x"), -1, 10), picture::TransferStatus::Failed);
    }
};

#endif

QTEST_APPLESS_MAIN(TestFdPassing)
#include "tst_fdpassing.moc"

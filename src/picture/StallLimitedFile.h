// SPDX-License-Identifier: GPL-3.0-or-later
// A picture file read on a thread of its own, so a read that never returns (a stalled network
// or user-space file system) is abandoned after a stall limit or once the load is stopped: the
// load fails and its worker is free again, while the stuck thread is left to the kernel.
#pragma once

#include <QIODevice>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>

namespace picture {

// How the reading thread opens and reads a file; the system's calls, or a test's stand-in.
class FileReader {
public:
    virtual ~FileReader() = default;
    // A regular file opened for reading, its size in *size; false when there is none.
    virtual bool open(const QString &path, qint64 *size) = 0;
    // Up to maxSize bytes from offset; -1 on an error, 0 at the end.
    virtual qint64 readAt(qint64 offset, char *data, qint64 maxSize) = 0;
};

// open(2) and pread(2) on the name's own bytes (picture::encodeNativePath), without blocking on
// a FIFO or device, regular files only.
std::shared_ptr<FileReader> systemFileReader();

// A read that gives nothing for this long is abandoned.
constexpr int kPictureReadStallMs = 5000;

class StallLimitedFile final : public QIODevice {
public:
    // stop, when given, abandons a waiting read as soon as it turns true.
    StallLimitedFile(std::shared_ptr<FileReader> reader, const std::atomic_bool *stop,
                     int stallMs = kPictureReadStallMs);
    ~StallLimitedFile() override;

    // Opens path for reading on the reading thread; false when it is no regular file, or the
    // open itself stalled.
    bool openFile(const QString &path);
    bool isSequential() const override { return false; }
    qint64 size() const override { return m_size; }
    // Whether a read or the open was abandoned because it did not return in time.
    bool stalled() const { return m_stalled; }
    // Whether a read failed, stalled or not.
    bool failed() const { return m_failed; }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    struct Shared;
    // Runs task on the reading thread and waits for it; false when it was abandoned.
    bool runOnReader(const std::function<void()> &task);

    std::shared_ptr<Shared> m_shared;
    const std::atomic_bool *m_stop;
    int m_stallMs;
    qint64 m_size = 0;
    bool m_stalled = false;
    bool m_failed = false;
};

} // namespace picture

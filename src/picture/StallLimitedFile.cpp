// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/StallLimitedFile.h"

#include "picture/NativePath.h"

#include <QDeadlineTimer>
#include <QFile>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#if defined(Q_OS_UNIX)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace picture {

namespace {

// How often a waiting read looks at the stop flag.
constexpr std::chrono::milliseconds kStopPoll(20);

#if defined(Q_OS_UNIX)
class SystemFileReader final : public FileReader {
public:
    ~SystemFileReader() override {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    bool open(const QString &path, qint64 *size) override {
        m_fd = ::open(encodeNativePath(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        struct stat info {};
        if (m_fd < 0 || ::fstat(m_fd, &info) != 0 || !S_ISREG(info.st_mode) ||
            ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) & ~O_NONBLOCK) != 0) {
            return false;
        }
        *size = info.st_size;
        return true;
    }
    qint64 readAt(qint64 offset, char *data, qint64 maxSize) override {
        return ::pread(m_fd, data, size_t(maxSize), off_t(offset));
    }

private:
    int m_fd = -1;
};
#else
class SystemFileReader final : public FileReader {
public:
    bool open(const QString &path, qint64 *size) override {
        if (!openRegularFile(m_file, path)) {
            return false;
        }
        *size = m_file.size();
        return true;
    }
    qint64 readAt(qint64 offset, char *data, qint64 maxSize) override {
        return m_file.seek(offset) ? m_file.read(data, maxSize) : -1;
    }

private:
    QFile m_file;
};
#endif

} // namespace

std::shared_ptr<FileReader> systemFileReader() {
    return std::make_shared<SystemFileReader>();
}

// What the reading thread and the device share; the thread keeps it alive after the device
// has abandoned it.
struct StallLimitedFile::Shared {
    std::shared_ptr<FileReader> reader;
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::function<void()>> tasks;
    bool taskDone = false;
    bool ending = false;
};

StallLimitedFile::StallLimitedFile(std::shared_ptr<FileReader> reader, const std::atomic_bool *stop,
                                   int stallMs)
    : m_shared(std::make_shared<Shared>()), m_stop(stop), m_stallMs(stallMs) {
    m_shared->reader = std::move(reader);
    // Detached from the start: a thread blocked in the kernel can neither be joined nor
    // interrupted, so nobody ever waits for it.
    std::thread([shared = m_shared] {
        std::unique_lock lock(shared->mutex);
        for (;;) {
            shared->changed.wait(lock, [&] { return shared->ending || !shared->tasks.empty(); });
            if (shared->tasks.empty()) {
                return;
            }
            const std::function<void()> task = std::move(shared->tasks.front());
            shared->tasks.pop_front();
            lock.unlock();
            task();
            lock.lock();
            shared->taskDone = true;
            shared->changed.notify_all();
        }
    }).detach();
}

StallLimitedFile::~StallLimitedFile() {
    const std::lock_guard lock(m_shared->mutex);
    m_shared->ending = true;
    m_shared->changed.notify_all();
}

bool StallLimitedFile::runOnReader(const std::function<void()> &task) {
    if (m_stalled) {
        return false;
    }
    std::unique_lock lock(m_shared->mutex);
    m_shared->taskDone = false;
    m_shared->tasks.push_back(task);
    m_shared->changed.notify_all();
    const QDeadlineTimer deadline(m_stallMs);
    while (!m_shared->taskDone) {
        if (deadline.hasExpired() || (m_stop != nullptr && m_stop->load())) {
            m_stalled = true;
            return false;
        }
        m_shared->changed.wait_for(lock, kStopPoll);
    }
    return true;
}

bool StallLimitedFile::openFile(const QString &path) {
    // The task's results live in the shared state's lifetime, not this frame's: an abandoned
    // task writes into a copy that only the reading thread still holds.
    auto result = std::make_shared<std::pair<bool, qint64>>(false, 0);
    const std::shared_ptr<FileReader> reader = m_shared->reader;
    if (!runOnReader(
            [reader, path, result] { result->first = reader->open(path, &result->second); }) ||
        !result->first) {
        return false;
    }
    m_size = result->second;
    return QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

qint64 StallLimitedFile::readData(char *data, qint64 maxSize) {
    // Read into a buffer the reading thread owns with the task, so an abandoned read never
    // writes into the caller's memory.
    auto buffer = std::make_shared<QByteArray>(qsizetype(maxSize), Qt::Uninitialized);
    auto got = std::make_shared<qint64>(-1);
    const std::shared_ptr<FileReader> reader = m_shared->reader;
    const qint64 offset = pos();
    if (!runOnReader([reader, buffer, got, offset] {
            *got = reader->readAt(offset, buffer->data(), buffer->size());
        })) {
        m_failed = true;
        return -1;
    }
    if (*got < 0) {
        m_failed = true;
    }
    if (*got > 0) {
        std::copy_n(buffer->constData(), *got, data);
    }
    return *got;
}

} // namespace picture

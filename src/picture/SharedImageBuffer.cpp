// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/SharedImageBuffer.h"

#include <cstdlib>
#include <utility>

#ifdef Q_OS_LINUX
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace picture {

namespace {

// Error text is optional throughout: callers that pass null still learn of a failure from the
// empty optional, false or null image.
void setError(QString *error, const QString &text) {
    if (error != nullptr) {
        *error = text;
    }
}

#ifdef Q_OS_LINUX
// Reads errno, so it has to run straight after the failed call, before another library call can
// overwrite it.
QString systemError(const char *what) {
    return QStringLiteral("%1: %2").arg(QLatin1String(what),
                                        QString::fromLocal8Bit(std::strerror(errno)));
}

// Every seal a received buffer must carry: without the first two the peer could shrink the
// file under the mapping (a fault on the next read), without the third change the pixels.
constexpr int kRequiredSeals = F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE;
#endif

// What an image's cleanup function needs to give its memory back.
struct Release {
    // A copy of the buffer's own fields, because the image may outlive the SharedImageBuffer it
    // came from.
    void *data;
    size_t size;
    bool mapped;
};

// The flag has to match how the memory was obtained: munmap needs the mapping's full length, while
// free takes only the pointer from calloc.
void releaseMemory(void *data, size_t size, bool mapped) {
#ifdef Q_OS_LINUX
    if (mapped) {
        ::munmap(data, size);
        return;
    }
#else
    Q_UNUSED(size)
    Q_UNUSED(mapped)
#endif
    std::free(data);
}

// QImage calls this when the last copy sharing the pixels goes. The unique_ptr deletes the Release
// record itself after the memory it describes is given back.
void releaseImageMemory(void *info) {
    const std::unique_ptr<Release> release(static_cast<Release *>(info));
    releaseMemory(release->data, release->size, release->mapped);
}

} // namespace

SharedImageBuffer::~SharedImageBuffer() {
    clear();
}

// The source is left in the default state, so its destructor gives nothing back a second time. An
// empty descriptor is -1, since 0 is a valid one.
SharedImageBuffer::SharedImageBuffer(SharedImageBuffer &&other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)), m_size(std::exchange(other.m_size, 0)),
      m_fd(std::exchange(other.m_fd, -1)), m_writable(std::exchange(other.m_writable, false)),
      m_mapped(std::exchange(other.m_mapped, false)) {}

SharedImageBuffer &SharedImageBuffer::operator=(SharedImageBuffer &&other) noexcept {
    // Without this test a self-move would clear the buffer and then take over its own emptied
    // fields.
    if (this != &other) {
        clear();
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
        m_fd = std::exchange(other.m_fd, -1);
        m_writable = std::exchange(other.m_writable, false);
        m_mapped = std::exchange(other.m_mapped, false);
    }
    return *this;
}

// Mapping and descriptor are released independently, because either can exist alone: a sealed
// buffer has only the descriptor, a received one only the mapping. Resetting the fields makes a
// second call harmless.
void SharedImageBuffer::clear() {
    if (m_data != nullptr) {
        releaseMemory(m_data, size_t(m_size), m_mapped);
    }
#ifdef Q_OS_LINUX
    if (m_fd >= 0) {
        ::close(m_fd);
    }
#endif
    m_data = nullptr;
    m_size = 0;
    m_fd = -1;
    m_writable = false;
    m_mapped = false;
}

std::optional<SharedImageBuffer> SharedImageBuffer::create(qsizetype size, QString *error) {
    if (size <= 0) {
        setError(error, QStringLiteral("a buffer needs at least one byte"));
        return std::nullopt;
    }
    SharedImageBuffer buffer;
#ifdef Q_OS_LINUX
    // Sealing must be allowed at creation, or the later F_ADD_SEALS would be refused. From here on
    // each early return closes the descriptor through the buffer's destructor.
    buffer.m_fd = ::memfd_create("quorvane-pixels", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (buffer.m_fd < 0) {
        setError(error, systemError("memfd_create"));
        return std::nullopt;
    }
    // A new memfd is empty; growing it gives the size and the zeroed bytes.
    if (::ftruncate(buffer.m_fd, off_t(size)) != 0) {
        setError(error, systemError("ftruncate"));
        return std::nullopt;
    }
    // The mapping must be shared so that writes reach the file behind the descriptor; a private
    // one would keep them in this process.
    void *data = ::mmap(nullptr, size_t(size), PROT_READ | PROT_WRITE, MAP_SHARED, buffer.m_fd, 0);
    if (data == MAP_FAILED) {
        setError(error, systemError("mmap"));
        return std::nullopt;
    }
    buffer.m_data = static_cast<uchar *>(data);
    buffer.m_mapped = true;
#else
    buffer.m_data = static_cast<uchar *>(std::calloc(size_t(size), 1));
    if (buffer.m_data == nullptr) {
        setError(error, QStringLiteral("out of memory"));
        return std::nullopt;
    }
#endif
    buffer.m_size = size;
    buffer.m_writable = true;
    return buffer;
}

bool SharedImageBuffer::seal(QString *error) {
    if (!m_writable) {
        setError(error, QStringLiteral("not a writer's buffer"));
        return false;
    }
#ifdef Q_OS_LINUX
    // The write seal is refused while a writable shared mapping exists: the writer's goes.
    ::munmap(m_data, size_t(m_size));
    // The fields are reset before sealing is tried, so a failure there leaves no pointer to the
    // unmapped pixels, and a second call is refused as not a writer's buffer.
    m_data = nullptr;
    m_mapped = false;
    m_writable = false;
    // F_SEAL_SEAL also fixes the set of seals; mapReceived does not demand it.
    if (::fcntl(m_fd, F_ADD_SEALS, kRequiredSeals | F_SEAL_SEAL) != 0) {
        setError(error, systemError("F_ADD_SEALS"));
        return false;
    }
#else
    m_writable = false;
#endif
    return true;
}

std::optional<SharedImageBuffer> SharedImageBuffer::mapReceived(int fd, qsizetype size,
                                                                QString *error) {
#ifdef Q_OS_LINUX
    if (size <= 0) {
        setError(error, QStringLiteral("an empty buffer"));
        return std::nullopt;
    }
    struct stat facts {};
    if (::fstat(fd, &facts) != 0) {
        setError(error, systemError("fstat"));
        return std::nullopt;
    }
    // A file larger than announced is accepted, and only size bytes of it are mapped.
    if (!S_ISREG(facts.st_mode) || facts.st_size < 0 || qint64(facts.st_size) < qint64(size)) {
        setError(error, QStringLiteral("the buffer holds %1 bytes, not the %2 announced")
                            .arg(qint64(facts.st_size))
                            .arg(qint64(size)));
        return std::nullopt;
    }
    const int seals = ::fcntl(fd, F_GET_SEALS);
    // The sign test is needed on its own: a failed call returns -1, which has every bit set and
    // would pass the mask test.
    if (seals < 0 || (seals & kRequiredSeals) != kRequiredSeals) {
        setError(error, QStringLiteral("the buffer is not sealed against change"));
        return std::nullopt;
    }
    void *data = ::mmap(nullptr, size_t(size), PROT_READ, MAP_PRIVATE, fd, 0);
    if (data == MAP_FAILED) {
        setError(error, systemError("mmap"));
        return std::nullopt;
    }
    // m_fd stays -1, so the caller's descriptor is never closed here; the mapping remains valid
    // after the caller closes it.
    SharedImageBuffer buffer;
    buffer.m_data = static_cast<uchar *>(data);
    buffer.m_size = size;
    buffer.m_mapped = true;
    return buffer;
#else
    Q_UNUSED(fd)
    Q_UNUSED(size)
    setError(error, QStringLiteral("no shared buffers on this system"));
    return std::nullopt;
#endif
}

QImage SharedImageBuffer::takeImage(int width, int height, qsizetype bytesPerLine,
                                    QImage::Format format, QString *error) {
    // Also the case after seal on Linux, where the writer's mapping is gone.
    if (m_data == nullptr) {
        setError(error, QStringLiteral("no pixels"));
        return {};
    }
    // The invalid and both monochrome formats are numbered below Indexed8, so one comparison
    // refuses them all. A positive height also keeps the division below valid.
    if (width <= 0 || height <= 0 || format <= QImage::Format_Indexed8 ||
        format >= QImage::NImageFormats) {
        setError(error, QStringLiteral("an image of %1 × %2 in format %3 cannot be shown")
                            .arg(width)
                            .arg(height)
                            .arg(int(format)));
        return {};
    }
    // Each line must hold its pixels and start on a 32-bit boundary, as QImage draws it, and
    // all lines must lie inside the buffer.
    const qint64 lineBytes = (qint64(width) * QImage::toPixelFormat(format).bitsPerPixel() + 7) / 8;
    // Dividing the size avoids overflow in bytesPerLine * height. Five 24-bit pixels need 15
    // bytes, so a line takes 16 to reach a multiple of 4; three such lines fit in 48 bytes, but 47
    // / 3 gives 15 and is refused.
    if (bytesPerLine < lineBytes || bytesPerLine % 4 != 0 ||
        qint64(bytesPerLine) > qint64(m_size) / height) {
        setError(error, QStringLiteral("lines of %1 bytes for %2 × %3 do not fit in %4 bytes")
                            .arg(qint64(bytesPerLine))
                            .arg(width)
                            .arg(height)
                            .arg(qint64(m_size)));
        return {};
    }
    auto release = std::make_unique<Release>(Release{m_data, size_t(m_size), m_mapped});
    // The const pointer makes QImage treat the pixels as read-only: changing the image copies them
    // first, rather than writing into a mapping that may be read-only.
    const QImage image(static_cast<const uchar *>(m_data), width, height, bytesPerLine, format,
                       releaseImageMemory, release.get());
    if (image.isNull()) {
        setError(error, QStringLiteral("the image could not be made"));
        return {};
    }
    // The image owns the memory now; the descriptor, if any, is no longer needed.
    release.release();
    // Must come before clear, which would otherwise unmap or free the pixels the image now shows.
    // What is left for clear is closing the descriptor and resetting the size.
    m_data = nullptr;
    m_mapped = false;
    clear();
    return image;
}

} // namespace picture

// SPDX-License-Identifier: GPL-3.0-or-later
// Pixels shared between the render process and the program without a copy: the writer fills a
// memfd and seals it against any change, the reader maps the descriptor it receives read-only,
// checked against the file's real size and seals, and shows it as a QImage that unmaps itself.
// Off Linux the writer side is plain memory and nothing can be received.
#pragma once

#include <QImage>
#include <QString>
#include <QtGlobal>
#include <memory>
#include <optional>

namespace picture {

class SharedImageBuffer {
public:
    SharedImageBuffer() = default;
    ~SharedImageBuffer();
    SharedImageBuffer(SharedImageBuffer &&other) noexcept;
    SharedImageBuffer &operator=(SharedImageBuffer &&other) noexcept;
    SharedImageBuffer(const SharedImageBuffer &) = delete;
    SharedImageBuffer &operator=(const SharedImageBuffer &) = delete;

    // The writer's buffer of size bytes, zeroed and writable; none when the system refuses.
    static std::optional<SharedImageBuffer> create(qsizetype size, QString *error = nullptr);
    // The reader's view of a received descriptor (kept open by the caller, who may close it
    // afterwards): mapped read-only, and refused unless the file holds at least size bytes
    // and is sealed against shrinking, growing and writing, so the peer can change nothing.
    static std::optional<SharedImageBuffer> mapReceived(int fd, qsizetype size,
                                                        QString *error = nullptr);

    // The writer's pixels; null once sealed, and always on the reader's side.
    uchar *data() { return m_writable ? m_data : nullptr; }
    const uchar *constData() const { return m_data; }
    qsizetype size() const { return m_size; }
    // The descriptor to send (owned by the buffer); -1 off Linux and on the reader's side.
    int fd() const { return m_fd; }

    // The writer is done: its mapping goes and the file is sealed, ready to send. Until this
    // call the writer's data() can be filled; after it only fd() is left.
    bool seal(QString *error = nullptr);

    // The buffer as an image, which takes the mapping over (this buffer is empty afterwards)
    // and unmaps it when its last copy goes; a null image, the buffer kept, when the numbers
    // do not fit in it. Indexed and monochrome formats need a colour table and are refused.
    QImage takeImage(int width, int height, qsizetype bytesPerLine, QImage::Format format,
                     QString *error = nullptr);

private:
    void clear();

    uchar *m_data = nullptr;
    qsizetype m_size = 0;
    int m_fd = -1;
    bool m_writable = false;
    bool m_mapped = false; // mmap'ed (unmapped on release), or else heap memory
};

} // namespace picture

// SPDX-License-Identifier: GPL-3.0-or-later
// PDF files, opened in the render process: the pages of a file, their sizes and thumbnails,
// and one page as a picture document rendered at 96 dpi at 100 % and again, only the part
// shown, at any zoom.
#pragma once

#include "picture/PictureDocument.h"
#include "picture/PictureRefusal.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>
#include <QSize>
#include <QString>
#include <atomic>
#include <memory>
#include <optional>

namespace picture {

class RenderClient;

// True when the bytes begin like a PDF file ("%PDF-" in the first 1024 bytes); cheap.
bool looksLikePdf(QByteArrayView bytes);

class PdfFile {
public:
    // The opened file, or nothing and the refusal with its reason in refused: not a PDF, cut
    // short (no "%%EOF" at its end), locked by a password, damaged, or without pages. A file
    // encrypted only against changes opens as every viewer opens it. Opened in client's
    // process (the program's own by default); a stopped open is refused.
    static std::optional<PdfFile> open(const QByteArray &bytes,
                                       std::optional<PictureRefused> *refused = nullptr,
                                       const std::atomic_bool *stop = nullptr);
    static std::optional<PdfFile> open(RenderClient &client, const QByteArray &bytes,
                                       std::optional<PictureRefused> *refused,
                                       const std::atomic_bool *stop);

    int pageCount() const;

    // The page at 100 % (96 dpi), in pixels; empty for a page that cannot be read. Asks the
    // render process: not for the GUI thread.
    QSize pageSize(int index) const;

    // The page drawn to fit within box, on white; null for a page that cannot be drawn, or
    // once stop is set. Drawn in the render process: not for the GUI thread.
    QImage thumbnail(int index, const QSize &box, const std::atomic_bool *stop = nullptr) const;

    // The page (0 for the first) as a picture document, or null and the refusal in refused
    // (TooLarge past the size limits).
    PictureDocumentPtr page(int index, std::optional<PictureRefused> *refused = nullptr,
                            const std::atomic_bool *stop = nullptr) const;

    struct Private;

private:
    explicit PdfFile(std::shared_ptr<Private> file) : d(std::move(file)) {}
    std::shared_ptr<Private> d;
};

} // namespace picture

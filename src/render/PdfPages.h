// SPDX-License-Identifier: GPL-3.0-or-later
// PDF files through Poppler, in the render process: the pages of a file, their sizes and
// thumbnails, and one page as a drawing rendered at 96 dpi at 100 % and again, only the part
// shown, at any zoom.
#pragma once

#include "picture/PictureDocument.h"
#include "picture/PictureRefusal.h"
#include "render/VectorDrawing.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <memory>
#include <optional>

namespace render {

class PdfPages {
public:
    // The opened file, or nothing and the refusal with its reason in refused: not a PDF, cut
    // short (no "%%EOF" at its end), locked by a password, damaged, or without pages. A file
    // encrypted only against changes opens as every viewer opens it.
    static std::optional<PdfPages> open(const QByteArray &bytes,
                                        std::optional<picture::PictureRefused> *refused = nullptr);

    int pageCount() const;

    // The page at 100 % (96 dpi), in pixels; empty for a page Poppler cannot read.
    QSize pageSize(int index) const;

    // The page drawn to fit within box, on white; null for a page that cannot be drawn.
    QImage thumbnail(int index, const QSize &box) const;

    // The page (0 for the first) as a drawing, or null and the refusal in refused (TooLarge
    // past the size limits). It keeps the file open for its renders.
    VectorDrawingPtr drawing(int index,
                             std::optional<picture::PictureRefused> *refused = nullptr) const;
    // The same page as a document in this process, its 100 % image drawn.
    picture::PictureDocumentPtr
    page(int index, std::optional<picture::PictureRefused> *refused = nullptr) const;

    struct Private;

private:
    explicit PdfPages(std::shared_ptr<Private> file) : d(std::move(file)) {}
    std::shared_ptr<Private> d;
};

} // namespace render

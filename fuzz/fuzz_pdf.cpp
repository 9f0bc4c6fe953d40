// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzzes the PDF file in this process (as the render process runs it): bytes to pages or a refusal,
// a thumbnail, the first pages as documents and a zoomed re-render of a part.
#include "FuzzApplication.h"
#include "render/PdfPages.h"

#include <QImage>
#include <QPainter>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzzing::application("fuzz_pdf");
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    std::optional<picture::PictureRefused> why;
    const std::optional<render::PdfPages> file = render::PdfPages::open(bytes, &why);
    if (!file) {
        if (!why) {
            std::abort();
        }
        return 0;
    }
    const int pages = std::min(file->pageCount(), 2);
    for (int index = 0; index < pages; ++index) {
        file->thumbnail(index, QSize(96, 96));
        const picture::PictureDocumentPtr page = file->page(index, &why);
        if (!page) {
            continue;
        }
        QImage loupe(64, 64, QImage::Format_RGB32);
        QPainter painter(&loupe);
        const QSizeF middle = QSizeF(page->size()) / 2;
        page->draw(painter, QRectF(0, 0, 64, 64),
                   QRectF(middle.width() - 4, middle.height() - 4, 8, 8));
    }
    return 0;
}

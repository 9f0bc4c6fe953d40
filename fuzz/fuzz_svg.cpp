// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzzes the SVG drawing in this process (as the render process runs it): bytes to a drawing or a
// refusal, then a zoomed re-render of a part.
#include "FuzzApplication.h"
#include "render/SvgDrawing.h"

#include <QImage>
#include <QPainter>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzzing::application("fuzz_svg");
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    std::optional<picture::PictureRefused> why;
    const picture::PictureDocumentPtr document = render::loadSvgDocument(bytes, &why);
    if (!document) {
        if (!why) {
            std::abort();
        }
        return 0;
    }
    if (document->image().isNull() || !document->isVector()) {
        std::abort();
    }
    // The loupe's view of the middle at 8x.
    QImage loupe(64, 64, QImage::Format_RGB32);
    QPainter painter(&loupe);
    const QSizeF middle = QSizeF(document->size()) / 2;
    document->draw(painter, QRectF(0, 0, 64, 64),
                   QRectF(middle.width() - 4, middle.height() - 4, 8, 8));
    return 0;
}

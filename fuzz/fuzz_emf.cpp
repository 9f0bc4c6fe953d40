// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzzes the enhanced metafile player as the program uses it: loading renders the picture at
// its real size (up to the picture limits), then a part is drawn again magnified, as zoom does.
#include "FuzzApplication.h"
#include "picture/emf/EmfDocument.h"

#include <QImage>
#include <QPainter>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzzing::application("fuzz_emf");
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const picture::PictureDocumentPtr document = picture::emf::loadEmfDocument(bytes);
    if (!document) {
        return 0;
    }
    const QSizeF natural = document->size();
    QImage zoomed(256, 256, QImage::Format_RGB32);
    zoomed.fill(Qt::black);
    QPainter painter(&zoomed);
    const QRectF part(natural.width() / 3, natural.height() / 3, 32, 32);
    document->draw(painter, QRectF(0, 0, 256, 256), part);
    return 0;
}

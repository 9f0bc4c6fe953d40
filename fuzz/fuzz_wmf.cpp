// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzzes the metafile player as the picture loader and the view use it: parsing, sizing and
// playback at the file's real size (up to the player's limits), so work and memory bombs show
// as findings; then a part of the picture played again magnified, and the whole reduced.
#include "FuzzApplication.h"
#include "picture/wmf/WmfRender.h"

#include <QImage>
#include <QPainter>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzzing::application("fuzz_wmf");
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const picture::PictureDocumentPtr document = picture::wmf::loadWmfDocument(bytes);
    if (!document) {
        return 0;
    }
    const QSizeF picture(document->size());
    QImage view(256, 256, QImage::Format_RGB32);
    QPainter painter(&view);
    const QRectF centre(picture.width() / 2 - 16, picture.height() / 2 - 16, 32, 32);
    document->draw(painter, QRectF(0, 0, 256, 256), centre);
    document->draw(painter, QRectF(0, 0, 64, 64), QRectF(QPointF(0, 0), picture));
    return 0;
}

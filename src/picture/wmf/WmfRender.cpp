// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/wmf/WmfRender.h"

#include "picture/wmf/WmfPictureDocument.h"

#include <QPainter>

namespace picture::wmf {

namespace {

// Plays the document at its natural size into a white image, noting what it draws when
// `features` is given; a null image when the image cannot be made or the work runs out.
QImage renderDocument(const WmfDocument &document, VectorFeatures *features,
                      std::optional<PictureRefusal> &why, const std::atomic_bool *stop = nullptr) {
    QImage image(document.naturalSize(), QImage::Format_RGB32);
    if (image.isNull()) {
        why = PictureRefusal::TooLarge;
        return image;
    }
    image.fill(Qt::white);
    QPainter painter(&image);
    const bool complete =
        features ? document.play(painter, *features, stop) : document.play(painter);
    if (!complete) {
        // A picture cut short must not pass for the whole drawing.
        painter.end();
        why = PictureRefusal::TooComplex;
        return QImage();
    }
    return image;
}

} // namespace

QImage renderWmf(const QByteArray &bytes, QString *error, std::optional<PictureRefusal> *refusal) {
    std::optional<PictureRefusal> why;
    const std::optional<WmfDocument> document = WmfDocument::parse(bytes, &why);
    QImage image;
    if (document) {
        image = renderDocument(*document, nullptr, why);
    }
    if (error) {
        *error = why ? QString::fromLatin1(refusalName(*why)) : QString();
    }
    if (refusal) {
        *refusal = why;
    }
    return image;
}

PictureDocumentPtr loadWmfDocument(const QByteArray &bytes, std::optional<PictureRefusal> *refusal,
                                   const std::atomic_bool *stop) {
    std::optional<PictureRefusal> why;
    std::optional<WmfDocument> document = WmfDocument::parse(bytes, &why);
    PictureDocumentPtr loaded;
    if (document) {
        VectorFeatures features;
        QImage image = renderDocument(*document, &features, why, stop);
        if (!image.isNull()) {
            loaded = std::make_shared<const WmfPictureDocument>(
                std::move(*document), std::move(image), std::move(features));
        }
    }
    if (refusal) {
        *refusal = why;
    }
    return loaded;
}

} // namespace picture::wmf

// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/wmf/WmfRender.h"

#include "picture/wmf/WmfPictureDocument.h"

#include <QPainter>

namespace picture::wmf {

namespace {

// Plays the document at its natural size into a white image, noting what it draws when
// `features` is given; a null image when the image cannot be made or the work runs out.
QImage renderDocument(const WmfDocument &document, VectorFeatures *features, WmfError &why) {
    QImage image(document.naturalSize(), QImage::Format_RGB32);
    if (image.isNull()) {
        why = WmfError::TooLarge;
        return image;
    }
    image.fill(Qt::white);
    QPainter painter(&image);
    const bool complete = features ? document.play(painter, *features) : document.play(painter);
    if (!complete) {
        // A picture cut short must not pass for the whole drawing.
        painter.end();
        why = WmfError::TooComplex;
        return QImage();
    }
    return image;
}

} // namespace

QString describeWmfError(WmfError kind) {
    switch (kind) {
    case WmfError::NotAMetafile:
        return QStringLiteral("not a Windows metafile");
    case WmfError::Malformed:
        return QStringLiteral("malformed metafile header");
    case WmfError::Empty:
        return QStringLiteral("metafile draws nothing and has no size");
    case WmfError::TooLarge:
        return QStringLiteral("metafile is too large to render");
    case WmfError::TooComplex:
        return QStringLiteral("metafile needs too much work to render");
    case WmfError::None:
        break;
    }
    return {};
}

QImage renderWmf(const QByteArray &bytes, QString *error, WmfError *kind) {
    WmfError why = WmfError::None;
    const std::optional<WmfDocument> document = WmfDocument::parse(bytes, &why);
    QImage image;
    if (document) {
        image = renderDocument(*document, nullptr, why);
    }
    if (error) {
        *error = describeWmfError(why);
    }
    if (kind) {
        *kind = why;
    }
    return image;
}

PictureDocumentPtr loadWmfDocument(const QByteArray &bytes, WmfError *error) {
    WmfError why = WmfError::None;
    std::optional<WmfDocument> document = WmfDocument::parse(bytes, &why);
    PictureDocumentPtr loaded;
    if (document) {
        VectorFeatures features;
        QImage image = renderDocument(*document, &features, why);
        if (!image.isNull()) {
            loaded = std::make_shared<const WmfPictureDocument>(
                std::move(*document), std::move(image), std::move(features));
        }
    }
    if (error) {
        *error = why;
    }
    return loaded;
}

} // namespace picture::wmf

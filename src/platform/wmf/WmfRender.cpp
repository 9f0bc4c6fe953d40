/*
 * Turns metafile bytes into a picture by parsing them into a document, allocating a white image of
 * its natural size and playing the document onto it. One error value travels through these steps
 * and is reported at the end, on success as well as failure. A failed step leaves the returned
 * image null, so callers never receive a partial drawing.
 */
#include "platform/wmf/WmfRender.h"

#include <QPainter>

namespace platform::wmf {

namespace {

QString describe(WmfError kind) {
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

} // namespace

QImage renderWmf(const QByteArray &bytes, QString *error, WmfError *kind) {
    WmfError why = WmfError::None;
    const std::optional<WmfDocument> document = WmfDocument::parse(bytes, &why);
    QImage image;
    if (document) {
        image = QImage(document->naturalSize(), QImage::Format_RGB32);
        // QImage reports a failed allocation as a null image, which has to be caught before a
        // painter is opened on it.
        if (image.isNull()) {
            why = WmfError::TooLarge;
        } else {
            // A new QImage holds uninitialised pixels.
            image.fill(Qt::white);
            QPainter painter(&image);
            if (!document->play(painter)) {
                // A picture cut short must not pass for the whole drawing.
                painter.end();
                // The painter has already been ended, since it must not stay active on an image
                // being replaced.
                image = QImage();
                why = WmfError::TooComplex;
            }
        }
    }
    if (error) {
        *error = describe(why);
    }
    if (kind) {
        *kind = why;
    }
    return image;
}

} // namespace platform::wmf

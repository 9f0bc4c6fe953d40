// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Clipboard.h"

#include "picture/PictureLoader.h"
#include "picture/SvgDocument.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#ifdef QUORVANE_XCB_CLIPBOARD
#include "platform/XcbClipboard.h"
#endif

namespace platform {

// Chooses which clipboard type a paste takes and reads it through Qt, or creates the service that
// does the reading. The order of pastedByteTypes() decides both the choice in
// preferredPastedType() and the order in which the Qt reader tries the types, so the two agree on
// what is most wanted.
QStringList pastedByteTypes() {
    return QStringList{picture::svgMimeType()} + picture::pastedRasterMimeTypes();
}

QString preferredPastedType(const QStringList &offered) {
    // The outer loop runs over our types, so the owner's order of offering has no influence.
    for (const QString &type : pastedByteTypes()) {
        if (offered.contains(type)) {
            return type;
        }
    }
    return QString();
}

PastedData QtClipboardService::read(const std::atomic_bool &) const {
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    if (data == nullptr) {
        return {};
    }
    // Each type in turn, as an owner may offer one and hand over nothing for it.
    for (const QString &type : pastedByteTypes()) {
        if (!data->hasFormat(type)) {
            continue;
        }
        // Empty data moves on to the next type instead of ending the paste.
        if (QByteArray bytes = data->data(type); !bytes.isEmpty()) {
            const bool svg = type == picture::svgMimeType();
            return {svg ? PastedData::Kind::Svg : PastedData::Kind::Raster, std::move(bytes), {}};
        }
    }
    if (!data->hasImage()) {
        return {};
    }
    // The cast gives a null image when the platform's data does not convert, which then counts as
    // nothing.
    QImage bitmap = qvariant_cast<QImage>(data->imageData());
    if (bitmap.isNull()) {
        return {};
    }
    return {PastedData::Kind::Bitmap, QByteArray(), std::move(bitmap)};
}

std::unique_ptr<ClipboardService> systemClipboardService(const QByteArray &x11Display) {
#ifdef QUORVANE_XCB_CLIPBOARD
    if (QGuiApplication::platformName() == u"xcb") {
        return std::make_unique<XcbClipboardService>(x11Display);
    }
#else
    Q_UNUSED(x11Display);
#endif
    return std::make_unique<QtClipboardService>();
}

QString pasteNotAnsweredText() {
    return QStringLiteral("クリップボードのデータを受け取れません（コピー元のアプリケーションが応答"
                          "しません）");
}

} // namespace platform

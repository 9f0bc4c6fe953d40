// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace platform {

// Both readers fetch the application clipboard's contents afresh on each call and test for the
// wanted format before converting, so missing contents or another format give an empty value, not
// an error.
QImage QtClipboardService::image() const {
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    if (data == nullptr || !data->hasImage()) {
        return QImage();
    }
    return qvariant_cast<QImage>(data->imageData());
}

QByteArray QtClipboardService::data(const QString &mimeType) const {
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    if (data == nullptr || !data->hasFormat(mimeType)) {
        return QByteArray();
    }
    return data->data(mimeType);
}

} // namespace platform

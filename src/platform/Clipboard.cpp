#include "platform/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace platform {

QImage QtClipboardService::image() const {
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    if (data == nullptr || !data->hasImage()) {
        return QImage();
    }
    return qvariant_cast<QImage>(data->imageData());
}

} // namespace platform

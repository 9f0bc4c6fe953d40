#include "platform/TextFile.h"

#include <QSaveFile>
#include <QStringEncoder>

namespace platform {

QByteArray toSystemCodePage(const QString &text) {
    QStringEncoder encoder(QStringConverter::System);
    return encoder.encode(text);
}

QString writeTextFileAtomically(const QString &path, const QString &text) {
    const QByteArray bytes = toSystemCodePage(text);
    QSaveFile file(path);
    // Never write straight into the target: a failed save must keep the old file whole.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly)) {
        return file.errorString();
    }
    // commit() does not notice when its own flush of the buffer fails (a full disk, QTBUG-75077)
    // and would put the cut temporary file in place of the target, so flush and check first.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        const QString error = file.errorString();
        file.cancelWriting();
        return error;
    }
    if (!file.commit()) {
        return file.errorString();
    }
    return QString();
}

} // namespace platform

// Decodes a picture file by its content into one QImage: BMP, ICO, JPEG and GIF through Qt's
// readers, Windows metafiles through our own player, with limits against oversized pictures.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

namespace platform {

struct PictureLoadResult {
    QImage image;
    QString error;
    bool ok() const { return error.isEmpty() && !image.isNull(); }
};

constexpr qint64 kMaxDecodedPictureBytes = qint64(1) << 30; // 1 GiB decoded

PictureLoadResult loadPictureFile(const QString &path); // reads the file, then loadPictureBytes
PictureLoadResult loadPictureBytes(const QByteArray &bytes);

QString pictureLoadErrorText();     // "ピクチャを読み込めません"
QString pictureTooLargeErrorText(); // "ピクチャが大きすぎて読み込めません"

// Whether a picture of this size fits the limit once decoded at four bytes per pixel.
bool isDecodedSizeAllowed(const QSize &size);

} // namespace platform

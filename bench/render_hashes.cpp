// SPDX-License-Identifier: GPL-3.0-or-later
// Renders pictures at 100 % and prints a hash of each rendering, of what it was noted to draw,
// of a part drawn again at 2 x and of a part rendered at 2 x as a view's tiles are, so that a
// change to a player can be checked against the renderings from before it:
// render_hashes [--png DIR] FILE_OR_FOLDER...
// A line per file: the four hashes (or the refusal) and the path.
#include "picture/PictureLoader.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <cstdio>

namespace {

QByteArray imageHash(const QImage &image) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const QImage rgb = image.convertToFormat(QImage::Format_ARGB32);
    hash.addData(QByteArray::number(rgb.width()) + 'x' + QByteArray::number(rgb.height()));
    for (int y = 0; y < rgb.height(); ++y) {
        hash.addData(QByteArrayView(reinterpret_cast<const char *>(rgb.constScanLine(y)),
                                    qsizetype(rgb.width()) * 4));
    }
    return hash.result().toHex().left(16);
}

QByteArray featureHash(const picture::VectorFeatures &features) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QPointF &p : features.vertices) {
        hash.addData(QByteArray::number(p.x(), 'g', 17) + ',' + QByteArray::number(p.y(), 'g', 17));
    }
    hash.addData("|");
    for (const QPointF &p : features.markerCentres) {
        hash.addData(QByteArray::number(p.x(), 'g', 17) + ',' + QByteArray::number(p.y(), 'g', 17));
    }
    return hash.result().toHex().left(16);
}

// The middle part of the picture drawn again at twice its size, for pictures small enough.
QByteArray zoomedHash(const picture::PictureDocument &document) {
    const QSize size = document.size();
    if (size.width() > 4096 || size.height() > 4096) {
        return "-";
    }
    const QRectF source(size.width() / 4.0, size.height() / 4.0, size.width() / 2.0,
                        size.height() / 2.0);
    QImage zoomed(size, QImage::Format_RGB32);
    zoomed.fill(Qt::gray);
    {
        QPainter painter(&zoomed);
        document.draw(painter, QRectF(QPointF(0, 0), QSizeF(size)), source);
    }
    return imageHash(zoomed);
}

// The same middle part rendered by the document's renderPart, as a view's tile cache asks.
QByteArray partHash(const picture::PictureDocument &document) {
    const QSize size = document.size();
    if (size.width() > 4096 || size.height() > 4096) {
        return "-";
    }
    const QRect pixels(size.width() / 2, size.height() / 2, size.width(), size.height());
    return imageHash(document.renderPart(2, 2, pixels));
}

void hashFile(const QString &path, const QString &pngDir) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::printf("unreadable %s\n", qPrintable(path));
        return;
    }
    const picture::PictureLoadResult result = picture::loadPictureBytes(file.readAll());
    if (!result.ok()) {
        std::printf("refused:%s - - - %s\n",
                    qPrintable(picture::refusalMessage(result.refusal).replace(u' ', u'_')),
                    qPrintable(path));
        std::fflush(stdout);
        return;
    }
    if (!pngDir.isEmpty()) {
        QString name = path;
        name.replace(u'/', u'_');
        result.image.save(QDir(pngDir).filePath(name + QStringLiteral(".png")));
    }
    std::printf("%s %s %s %s %s\n", imageHash(result.image).constData(),
                featureHash(result.document->vectorFeatures()).constData(),
                zoomedHash(*result.document).constData(), partHash(*result.document).constData(),
                qPrintable(path));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[]) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    QString pngDir;
    if (arguments.size() >= 2 && arguments.front() == QStringLiteral("--png")) {
        pngDir = arguments.at(1);
        QDir().mkpath(pngDir);
        arguments = arguments.mid(2);
    }
    if (arguments.isEmpty()) {
        std::fprintf(stderr, "usage: render_hashes [--png DIR] FILE_OR_FOLDER...\n");
        return 2;
    }
    for (const QString &argument : arguments) {
        if (!QFileInfo(argument).isDir()) {
            hashFile(argument, pngDir);
            continue;
        }
        QStringList files;
        QDirIterator it(argument, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            files.append(it.next());
        }
        files.sort();
        for (const QString &path : files) {
            if (!path.endsWith(QStringLiteral(".md")) && !path.endsWith(QStringLiteral(".png")) &&
                !path.endsWith(QStringLiteral(".py"))) {
                hashFile(path, pngDir);
            }
        }
    }
    return 0;
}

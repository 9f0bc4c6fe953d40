#include "main_window/PictureSources.h"

#include "main_window/PictureSurface.h"
#include "model/PictureFileName.h"
#include "platform/MessageBox.h"
#include "platform/PictureLoader.h"
#include "platform/Services.h"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

namespace mainwindow {

namespace {

// The first file of a dragged file list; empty when the drag carries no file list.
QString firstFile(const QMimeData *data) {
    if (data == nullptr || !data->hasUrls()) {
        return QString();
    }
    const QList<QUrl> urls = data->urls();
    return urls.isEmpty() ? QString() : urls.first().toLocalFile();
}

} // namespace

PictureSources::PictureSources(PictureSurface &surface, platform::Services &services,
                               std::function<void()> layout)
    : m_surface(surface), m_services(services), m_layout(std::move(layout)) {}

QString PictureSources::openFilter() {
    return QStringLiteral("( bmp, ico, jpg, gif, wmf )|*.bmp;*.ico;*.jpg;*.wmf;*.gif|"
                          "すべてのピクチャーファイル(*.*)|*.*");
}

void PictureSources::openPicture() {
    platform::FileDialogRequest request;
    request.filter = openFilter();
    request.filterIndex = 1;
    const std::optional<QString> chosen = m_services.fileDialogs().getOpenFileName(request);
    if (!chosen.has_value() || chosen->isEmpty()) {
        return;
    }
    takeIfPictureFile(*chosen);
}

void PictureSources::takeCommandLine(const QString &commandLine) {
    takeIfPictureFile(commandLine);
}

void PictureSources::pastePicture() {
    QImage picture = m_services.clipboard().image();
    // With no bitmap on the clipboard the picture stays as it was.
    if (picture.isNull()) {
        return;
    }
    m_surface.setPicture(std::move(picture));
    m_layout();
}

void PictureSources::closePicture() {
    m_surface.setPicture(QImage());
}

void PictureSources::dragOver(QDragMoveEvent *event) const {
    if (!model::isPictureFile(firstFile(event->mimeData())) ||
        !(event->possibleActions() & Qt::CopyAction)) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void PictureSources::drop(QDropEvent *event) {
    const QString path = firstFile(event->mimeData());
    if (!model::isPictureFile(path)) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    takeIfPictureFile(path);
}

void PictureSources::takeIfPictureFile(const QString &path) {
    if (!model::isPictureFile(path)) {
        return;
    }
    platform::PictureLoadResult loaded = platform::loadPictureFile(path);
    if (!loaded.ok()) {
        m_services.messageBox().show(loaded.error.isEmpty() ? platform::pictureLoadErrorText()
                                                            : loaded.error,
                                     platform::MsgIcon::Critical, QString());
        return;
    }
    m_surface.setPicture(std::move(loaded.image));
    m_layout();
}

} // namespace mainwindow

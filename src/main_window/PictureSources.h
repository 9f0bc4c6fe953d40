// SPDX-License-Identifier: GPL-3.0-or-later
// Every way a picture reaches the picture surface or leaves it: the open dialog, a dropped
// file, the clipboard, the command line, a picture handed over by a second copy, and Close.
// Only names that pass isPictureFile are taken. Files and the clipboard's PNG and SVG load off
// the GUI thread, the latest request replacing a running one; a slow load shows in the status
// bar and Esc cancels it. A picture that cannot be read is reported and changes nothing.
#pragma once

#include "picture/PictureDocument.h"
#include "picture/PictureLoadJob.h"

#include <QObject>
#include <QString>
#include <functional>

class QDragMoveEvent;
class QDropEvent;
class QShortcut;
class QWidget;

namespace platform {
class Services;
}

namespace mainwindow {

class PictureSurface;
class StatusPanels;

class PictureSources final : public QObject {
    Q_OBJECT
public:
    // window owns the page choice and the Esc key; layout runs the viewport layout after a
    // new picture has arrived.
    PictureSources(QWidget &window, PictureSurface &surface, StatusPanels &statusBar,
                   platform::Services &services, std::function<void()> layout);
    ~PictureSources() override;

    // The open-file filter: every picture kind, and all files.
    static QString openFilter();
    // The message for a chosen file whose name is no picture's: "ピクチャファイルではありません".
    static QString notPictureFileText();
    // The status bar's text while a slow load runs.
    static QString loadingText();

    void openPicture();
    // The command-line text at start, taken whole as one candidate path; also a path a
    // second copy handed over.
    void takeCommandLine(const QString &commandLine);
    void pastePicture();
    void closePicture();
    // Drops a load that is still running; the picture and all state stay as they were.
    void cancelLoading();

    void dragOver(QDragMoveEvent *event) const;
    void drop(QDropEvent *event);

    // The picture shown, null when there is none.
    const picture::PictureDocumentPtr &document() const;
    bool isLoading() const { return m_job.isRunning(); }

private:
    // Starts loading path if its name is a picture's; true when it did.
    bool takeIfPictureFile(const QString &path);
    void startLoading(picture::PictureLoadJob::Work work);
    void showProgress();
    void clearProgress();
    void finishLoading(const picture::PictureLoadResult &result);
    // Shows a loaded picture, asks for the page of a many-page PDF or reports a refusal.
    void present(const picture::PictureLoadResult &result);
    void show(picture::PictureDocumentPtr document);

    QWidget &m_window;
    PictureSurface &m_surface;
    StatusPanels &m_statusBar;
    platform::Services &m_services;
    std::function<void()> m_layout;
    picture::PictureLoadJob m_job;
    QShortcut *m_cancelKey = nullptr;
    bool m_showingProgress = false;
};

} // namespace mainwindow

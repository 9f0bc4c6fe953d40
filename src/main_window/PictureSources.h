// SPDX-License-Identifier: GPL-3.0-or-later
// Every way a picture reaches the picture surface or leaves it: the open dialog, a dropped
// file, the clipboard, the command line, a picture handed over by a second copy, and Close.
// Only names that pass isPictureFile are taken; a project file's name is handed on to whoever
// opens projects. The picture shown is kept as its own bytes, for project files. Files and the
// clipboard's PNG and SVG load off the GUI thread, the latest request replacing a running one; a
// slow load shows in the status bar and Esc cancels it. A picture that cannot be read is reported
// and changes nothing. A clipboard whose reader waits for its owner is read off the GUI thread
// as well, as part of the load.
#pragma once

#include "model/Project.h"
#include "picture/PictureDocument.h"
#include "picture/PictureLoadJob.h"
#include "picture/SingleWorker.h"
#include "platform/Clipboard.h"

#include <QFuture>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QDragMoveEvent;
class QDropEvent;
class QShortcut;
class QWidget;

namespace dialogs {
class PageChoiceDialog;
}

namespace platform {
class Services;
}

namespace mainwindow {

class PictureSurface;
class StatusPanels;

// Where a picture came from, as PictureSources::shownPicture() gives it.
struct PictureOrigin {
    QByteArray bytes;
    // A pasted bitmap's PNG, encoded off the GUI thread from the moment it is pasted.
    QFuture<QByteArray> pastedPng;
    QString name;
    int pdfPage = 0;
};

// A file's load started before the main window is built, so that its decode and the window's
// construction overlap; the window's PictureSources takes it over and shows its result.
struct PendingPictureLoad {
    std::unique_ptr<picture::PictureLoadJob> job;
    std::shared_ptr<PictureOrigin> origin; // filled by the work where it reads bytes
    QString folder;
};

class PictureSources final : public QObject {
    Q_OBJECT
public:
    // window owns the page choice and the Esc key.
    PictureSources(QWidget &window, PictureSurface &surface, StatusPanels &statusBar,
                   platform::Services &services);
    ~PictureSources() override;

    // The open-file filter: every picture kind, and all files, each entry with its label.
    static QString openFilter();
    // The message for a chosen file whose name is no picture's: "ピクチャファイルではありません".
    static QString notPictureFileText();
    // The status bar's text while a slow load runs.
    static QString loadingText();

    void openPicture();
    // The command-line text at start, taken whole as one candidate path; also a path a
    // second copy handed over.
    void takeCommandLine(const QString &commandLine);
    // Starts loading the command line's picture before any window exists; none when the
    // text names no picture file (a project's name is taken by takeCommandLine later).
    static std::unique_ptr<PendingPictureLoad> startEarly(platform::Services &services,
                                                          const QString &commandLine);
    // Takes over a load startEarly began, as takeCommandLine would have started it.
    void adopt(std::unique_ptr<PendingPictureLoad> pending);
    void pastePicture();
    void closePicture();
    // Drops a load that is still running; the picture and all state stay as they were.
    void cancelLoading();

    void dragOver(QDragMoveEvent *event) const;
    void drop(QDropEvent *event);

    // The folder of the picture file shown; empty for none or a pasted picture.
    QString pictureFolder() const;
    // The picture shown, null when there is none.
    const picture::PictureDocumentPtr &document() const;
    // The picture shown as a project keeps it: the file's own bytes, its name without the
    // folder and its PDF page; a pasted bitmap as PNG. Empty when no picture is shown.
    std::optional<model::ProjectPicture> shownPicture() const;
    // Loads a project's picture off the GUI thread with every check a file gets, at its page;
    // once it is shown, shown runs. A refusal is reported and changes nothing; another load
    // started meanwhile drops this one, shown included.
    void openProjectPicture(const model::ProjectPicture &picture, std::function<void()> shown);
    // True while a picture loads or a paste waits for the clipboard.
    bool isLoading() const { return m_job->isRunning() || m_clipboardRead.isRunning(); }
    // True while the page choice of a many-page PDF is open.
    bool isChoosingPage() const { return !m_pageChoice.isNull(); }

signals:
    // A new picture is on the surface: the viewport is laid out for it.
    void pictureShown();
    // A project file's name arrived by the command line, a drop or a second copy.
    void projectRequested(const QString &path);
    // A new picture is shown, or the picture was closed.
    void pictureChanged();

private:
    using Origin = PictureOrigin;
    using OriginPtr = std::shared_ptr<Origin>;

    // A load given the memory the picture shown holds (see picture::loadPictureFile).
    using LoadBeside =
        std::function<picture::PictureLoadResult(const std::atomic_bool &stop, qint64 heldBytes)>;

    // The load of a picture file: the file's document, and its bytes into origin.
    static LoadBeside fileLoad(platform::Services &services, const QString &path,
                               const OriginPtr &origin);
    void watch(const picture::PictureLoadJob &job);

    // Starts loading path if its name is a picture's (or hands on a project's); true when it
    // did.
    bool takeIfPictureFile(const QString &path);
    // origin is filled by the work where it reads bytes, and belongs to the picture it loads.
    void startLoading(picture::PictureLoadJob::Work work, OriginPtr origin);
    // The same for a load that is told what the picture shown holds; one that needs that memory
    // runs again once the shown picture has let go of it.
    void startLoading(LoadBeside work, OriginPtr origin);
    // The picture shown lets go of its memory for the running load, which starts again.
    void makeRoom();
    // A load that had the shown picture let go of its memory ended without a picture: the
    // shown picture is loaded again from its bytes and comes back as it was.
    void bringBackReleased();
    // Loads what a paste found like a file, shows a bitmap, or reports why there is nothing.
    void takePasted(const platform::PastedData &pasted);
    void takeBitmap(const QImage &bitmap);
    void showProgress();
    // Ends the notice of a slow load and the Esc key once nothing is loading any more.
    void clearProgress();
    void finishLoading(const picture::PictureLoadResult &result);
    // Shows a loaded picture, asks for the page of a many-page PDF or reports a refusal.
    void present(const picture::PictureLoadResult &result);
    void show(picture::PictureDocumentPtr document);
    // Opens the page choice for file; a newer one replaces a choice still open.
    void askForPage(const picture::PdfFile &file);

    QWidget &m_window;
    PictureSurface &m_surface;
    StatusPanels &m_statusBar;
    platform::Services &m_services;
    std::unique_ptr<picture::PictureLoadJob> m_job;
    // A paste's read of a clipboard that readsOnWorker(); a newer request or Esc drops it.
    picture::SingleWorker<platform::PastedData> m_clipboardRead;
    QShortcut *m_cancelKey = nullptr;
    QString m_loadingFolder; // of the file being loaded; empty for the clipboard
    QString m_pictureFolder;
    bool m_showingProgress = false;
    OriginPtr m_loadingOrigin;
    OriginPtr m_shownOrigin;
    std::function<void()> m_whenShown;
    LoadBeside m_loadingBeside; // the running load, when it is told what the shown one holds
    bool m_restoring = false;   // the running load brings the released picture back
    QPointer<dialogs::PageChoiceDialog> m_pageChoice;
};

} // namespace mainwindow

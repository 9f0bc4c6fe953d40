// SPDX-License-Identifier: GPL-3.0-or-later
#include "main_window/PictureSources.h"

#include "dialogs/PageChoiceDialog.h"
#include "main_window/PictureSurface.h"
#include "main_window/StatusPanels.h"
#include "model/PictureFileName.h"
#include "model/ProjectFormat.h"
#include "picture/PictureLimits.h"
#include "picture/PictureLoader.h"
#include "picture/StallLimitedFile.h"
#include "picture/SvgDocument.h"
#include "platform/MessageBox.h"
#include "platform/ProgramFacts.h"
#include "platform/ProjectFile.h"
#include "platform/Services.h"

#include <QBuffer>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QShortcut>
#include <QUrl>
#include <QWidget>
#include <QtConcurrent/QtConcurrentRun>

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

// The file's bytes as a project keeps them, read once its picture has loaded; empty when it
// cannot be read again.
QByteArray readPictureBytes(const QString &path, const std::atomic_bool &stop) {
    picture::StallLimitedFile file(picture::systemFileReader(), &stop);
    if (!file.openFile(path)) {
        return QByteArray();
    }
    QByteArray bytes = picture::readAtMost(file, picture::kMaxPictureFileBytes);
    return bytes.size() > picture::kMaxPictureFileBytes || file.failed() ? QByteArray() : bytes;
}

bool isTakenFile(const QString &path) {
    return model::isPictureFile(path) || model::isProjectFile(path);
}

} // namespace

PictureSources::PictureSources(QWidget &window, PictureSurface &surface, StatusPanels &statusBar,
                               platform::Services &services)
    : m_window(window), m_surface(surface), m_statusBar(statusBar), m_services(services),
      m_job(std::make_unique<picture::PictureLoadJob>()),
      m_clipboardRead(
          picture::PictureLoadJob::kSlowAfterMs, [this] { showProgress(); },
          [this](const platform::PastedData &pasted) {
              clearProgress();
              takePasted(pasted);
          }) {
    // Esc means "stop loading" only while a load runs, so it takes the key from nobody else.
    m_cancelKey = new QShortcut(QKeySequence(Qt::Key_Escape), &m_window);
    m_cancelKey->setContext(Qt::WindowShortcut);
    m_cancelKey->setEnabled(false);
    connect(m_cancelKey, &QShortcut::activated, this, &PictureSources::cancelLoading);
    watch(*m_job);
}

void PictureSources::watch(const picture::PictureLoadJob &job) {
    connect(&job, &picture::PictureLoadJob::becameSlow, this, &PictureSources::showProgress);
    connect(&job, &picture::PictureLoadJob::finished, this, &PictureSources::finishLoading);
}

PictureSources::~PictureSources() = default;

QString PictureSources::openFilter() {
    return QStringLiteral(
        "ピクチャーファイル( bmp, ico, jpg, jpeg, jpe, gif, wmf, emf, png, tif, tiff, webp, svg, "
        "pdf )|"
        "*.bmp;*.ico;*.jpg;*.jpeg;*.jpe;*.gif;*.wmf;*.emf;*.png;*.tif;*.tiff;*.webp;*.svg;*.pdf|"
        "すべてのピクチャーファイル(*.*)|*.*");
}

QString PictureSources::notPictureFileText() {
    return QStringLiteral("ピクチャファイルではありません");
}

QString PictureSources::loadingText() {
    return QStringLiteral("ピクチャを読み込んでいます... (Esc で中止)");
}

void PictureSources::openPicture() {
    platform::FileDialogRequest request;
    request.filter = openFilter();
    request.filterIndex = 1;
    request.startFolder = m_pictureFolder;
    const std::optional<QString> chosen = m_services.fileDialogs().getOpenFileName(request);
    if (!chosen.has_value() || chosen->isEmpty()) {
        return;
    }
    // A choice that looks like nothing happened would pass for success.
    if (!takeIfPictureFile(*chosen)) {
        m_services.messageBox().show(notPictureFileText(), platform::MsgIcon::Information,
                                     platform::applicationTitle());
    }
}

void PictureSources::takeCommandLine(const QString &commandLine) {
    takeIfPictureFile(commandLine);
}

std::unique_ptr<PendingPictureLoad> PictureSources::startEarly(platform::Services &services,
                                                               const QString &commandLine) {
    if (model::isProjectFile(commandLine) || !model::isPictureFile(commandLine)) {
        return nullptr;
    }
    auto pending = std::make_unique<PendingPictureLoad>();
    pending->origin =
        std::make_shared<Origin>(Origin{QByteArray(), {}, QFileInfo(commandLine).fileName(), 0});
    pending->folder = QFileInfo(commandLine).absolutePath();
    pending->job = std::make_unique<picture::PictureLoadJob>();
    pending->job->start([load = fileLoad(services, commandLine, pending->origin)](
                            const std::atomic_bool &stop) { return load(stop, 0); });
    return pending;
}

void PictureSources::adopt(std::unique_ptr<PendingPictureLoad> pending) {
    // Nothing has been asked of this window yet, so its own job is idle and can go.
    m_job = std::move(pending->job);
    watch(*m_job);
    m_whenShown = nullptr;
    m_loadingOrigin = std::move(pending->origin);
    m_loadingFolder = pending->folder;
    m_cancelKey->setEnabled(m_job->isRunning());
}

PictureSources::LoadBeside PictureSources::fileLoad(platform::Services &services,
                                                    const QString &path, const OriginPtr &origin) {
    // The service outlives the window and so the job, which waits for its worker.
    const picture::PictureFileService *files = &services.pictureFiles();
    return [files, path, origin](const std::atomic_bool &stop, qint64 heldBytes) {
        picture::PictureLoadResult result = files->loadBeside(path, stop, heldBytes);
        if (result.ok() || result.needsPageChoice()) {
            // The bytes the load read, shared with the drawing that keeps them; read again
            // only where the load did not keep them (a BMP).
            origin->bytes =
                result.fileBytes.isEmpty() ? readPictureBytes(path, stop) : result.fileBytes;
        }
        return result;
    };
}

void PictureSources::pastePicture() {
    const platform::ClipboardService *clipboard = &m_services.clipboard();
    if (!clipboard->readsOnWorker()) {
        const std::atomic_bool never{false};
        takePasted(clipboard->read(never));
        return;
    }
    // The clipboard's owner may answer slowly or never: the window goes on answering, Esc
    // stops the wait and a newer request replaces it. The service outlives the window.
    m_clipboardRead.start(
        [clipboard](const std::atomic_bool &stop) { return clipboard->read(stop); });
    m_cancelKey->setEnabled(true);
}

void PictureSources::takePasted(const platform::PastedData &pasted) {
    // SVG is taken as the drawing it is, an encoded raster (PNG, JPEG, ...) from its own bytes
    // with a file's checks, both decoded off the GUI thread like a file; a bitmap the platform
    // decoded comes last.
    using Kind = platform::PastedData::Kind;
    switch (pasted.kind) {
    case Kind::Nothing:
        // With no picture on the clipboard the picture stays as it was.
        return;
    case Kind::Svg:
        // A pasted picture comes from no folder.
        m_loadingFolder.clear();
        startLoading(
            [bytes = pasted.bytes](const std::atomic_bool &stop) {
                return picture::loadClipboardSvg(bytes, &stop);
            },
            std::make_shared<Origin>(Origin{pasted.bytes, {}, QString(), 0}));
        return;
    case Kind::Raster:
        m_loadingFolder.clear();
        startLoading(
            LoadBeside([bytes = pasted.bytes](const std::atomic_bool &stop, qint64 heldBytes) {
                return picture::loadClipboardRaster(bytes, &stop, heldBytes);
            }),
            std::make_shared<Origin>(Origin{pasted.bytes, {}, QString(), 0}));
        return;
    case Kind::Bitmap:
        takeBitmap(pasted.bitmap);
        return;
    case Kind::NoAnswer:
    case Kind::TooLarge:
    case Kind::Broken:
        break;
    }
    const QString why = pasted.kind == Kind::NoAnswer   ? platform::pasteNotAnsweredText()
                        : pasted.kind == Kind::TooLarge ? picture::pictureTooLargeErrorText()
                                                        : picture::pictureLoadErrorText();
    m_services.messageBox().show(why, platform::MsgIcon::Critical, QString());
}

void PictureSources::takeBitmap(const QImage &bitmap) {
    const picture::PictureLoadResult loaded = picture::loadClipboardImage(bitmap);
    // A refused bitmap leaves everything as it was, a file still loading included.
    if (loaded.ok()) {
        cancelLoading();
        m_loadingOrigin = std::make_shared<Origin>(Origin{QByteArray(), QtConcurrent::run([bitmap] {
                                                              QByteArray png;
                                                              QBuffer buffer(&png);
                                                              buffer.open(QIODevice::WriteOnly);
                                                              bitmap.save(&buffer, "PNG");
                                                              return png;
                                                          }),
                                                          QString(), 0});
        m_whenShown = nullptr;
        m_loadingFolder.clear();
    }
    present(loaded);
}

void PictureSources::closePicture() {
    // A picture let go of for a load is not brought back: it closes too.
    m_restoring = false;
    m_surface.setDocument(nullptr);
    cancelLoading();
    m_pictureFolder.clear();
    m_shownOrigin.reset();
    emit pictureChanged();
}

void PictureSources::cancelLoading() {
    // A paste waiting for the clipboard's owner stops too.
    if (m_clipboardRead.isRunning()) {
        m_clipboardRead.cancel();
        clearProgress();
    }
    // The released picture on its way back is no load of the user's to stop.
    if (!m_job->isRunning() || m_restoring) {
        return;
    }
    m_whenShown = nullptr;
    m_loadingBeside = nullptr;
    m_job->cancel();
    clearProgress();
    if (m_surface.pictureReleased()) {
        bringBackReleased();
    }
}

void PictureSources::dragOver(QDragMoveEvent *event) const {
    if (!isTakenFile(firstFile(event->mimeData())) ||
        !(event->possibleActions() & Qt::CopyAction)) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void PictureSources::drop(QDropEvent *event) {
    const QString path = firstFile(event->mimeData());
    if (!isTakenFile(path)) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    takeIfPictureFile(path);
}

bool PictureSources::takeIfPictureFile(const QString &path) {
    if (model::isProjectFile(path)) {
        emit projectRequested(path);
        return true;
    }
    if (!model::isPictureFile(path)) {
        return false;
    }
    m_loadingFolder = QFileInfo(path).absolutePath();
    auto origin = std::make_shared<Origin>(Origin{QByteArray(), {}, QFileInfo(path).fileName(), 0});
    startLoading(fileLoad(m_services, path, origin), origin);
    return true;
}

void PictureSources::openProjectPicture(const model::ProjectPicture &picture,
                                        std::function<void()> shown) {
    m_loadingFolder.clear();
    startLoading(
        LoadBeside([picture](const std::atomic_bool &, qint64 heldBytes) {
            return platform::loadProjectPicture(picture, heldBytes);
        }),
        std::make_shared<Origin>(Origin{picture.bytes, {}, picture.name, picture.pdfPage}));
    m_whenShown = std::move(shown);
}

void PictureSources::startLoading(picture::PictureLoadJob::Work work, OriginPtr origin) {
    // The latest request wins, over a paste still waiting for the clipboard too.
    m_clipboardRead.cancel();
    m_whenShown = nullptr;
    m_loadingBeside = nullptr;
    m_restoring = false;
    m_loadingOrigin = std::move(origin);
    m_job->start(std::move(work));
    m_cancelKey->setEnabled(true);
}

void PictureSources::startLoading(LoadBeside work, OriginPtr origin) {
    const qint64 held = m_surface.heldBytes();
    startLoading([work, held](const std::atomic_bool &stop) { return work(stop, held); },
                 std::move(origin));
    m_loadingBeside = std::move(work);
}

void PictureSources::makeRoom() {
    // Shown meanwhile as it looked; brought back from its bytes if the newer one fails.
    m_surface.releasePicture();
    m_job->start([work = m_loadingBeside](const std::atomic_bool &stop) { return work(stop, 0); });
    m_cancelKey->setEnabled(true);
}

void PictureSources::bringBackReleased() {
    const std::optional<model::ProjectPicture> shown = shownPicture();
    if (!shown) {
        m_surface.setDocument(nullptr);
        return;
    }
    m_loadingBeside = nullptr;
    m_restoring = true;
    m_job->start(
        [shown = *shown](const std::atomic_bool &) { return platform::loadProjectPicture(shown); });
}

void PictureSources::showProgress() {
    // The released picture coming back is no load the user can stop.
    if (m_showingProgress || m_restoring) {
        return;
    }
    m_showingProgress = true;
    m_statusBar.showNote(StatusNote::Loading, loadingText());
}

void PictureSources::clearProgress() {
    if (isLoading()) {
        return;
    }
    m_cancelKey->setEnabled(false);
    if (!m_showingProgress) {
        return;
    }
    m_showingProgress = false;
    m_statusBar.endNote(StatusNote::Loading);
}

void PictureSources::finishLoading(const picture::PictureLoadResult &result) {
    clearProgress();
    if (std::exchange(m_restoring, false)) {
        if (result.ok()) {
            m_surface.restorePicture(result.document);
        } else {
            // Cannot happen to bytes that decoded before, short of memory taken elsewhere.
            m_surface.setDocument(nullptr);
            m_pictureFolder.clear();
            m_shownOrigin.reset();
            emit pictureChanged();
        }
        return;
    }
    if (result.needsRoom && m_loadingBeside && !m_surface.pictureReleased()) {
        makeRoom();
        return;
    }
    m_loadingBeside = nullptr;
    // On its way back while the refusal is read.
    if (!result.ok() && !result.needsPageChoice() && m_surface.pictureReleased()) {
        bringBackReleased();
    }
    present(result);
}

void PictureSources::present(const picture::PictureLoadResult &result) {
    if (result.needsPageChoice()) {
        askForPage(*result.pages);
    } else if (!result.ok()) {
        m_whenShown = nullptr;
        // A result without a picture and without a refusal is unreadable all the same.
        m_services.messageBox().show(
            picture::refusalMessage(result.refusal.value_or(picture::PictureRefusal::Malformed)),
            platform::MsgIcon::Critical, QString());
    } else {
        show(result.document);
    }
}

void PictureSources::askForPage(const picture::PdfFile &file) {
    // One choice at a time: the newer file's pages replace the ones still offered, so many
    // files handed over at once leave one dialog.
    if (m_pageChoice) {
        m_pageChoice->disconnect(this);
        delete m_pageChoice;
    }
    auto *dialog = dialogs::PageChoiceDialog::forFile(file, &m_window);
    m_pageChoice = dialog;
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::ApplicationModal);
    connect(dialog, &QDialog::finished, this,
            [this, dialog, file, folder = m_loadingFolder,
             origin = std::make_shared<Origin>(m_loadingOrigin ? *m_loadingOrigin : Origin{})] {
                const std::optional<int> page = dialog->chosenPage();
                // Cancel: nothing changes.
                if (!page.has_value()) {
                    if (m_surface.pictureReleased() && !m_job->isRunning()) {
                        bringBackReleased();
                    }
                    return;
                }
                origin->pdfPage = *page;
                m_loadingFolder = folder;
                startLoading(
                    [file, index = *page](const std::atomic_bool &) {
                        return picture::loadPdfPage(file, index);
                    },
                    origin);
            });
    dialog->open();
}

void PictureSources::show(picture::PictureDocumentPtr document) {
    // A released picture still on its way back is replaced before it arrives.
    if (std::exchange(m_restoring, false)) {
        m_job->cancel();
    }
    m_surface.setDocument(std::move(document));
    m_pictureFolder = m_loadingFolder;
    m_shownOrigin = std::move(m_loadingOrigin);
    m_surface.setBytesHeldBeside(m_shownOrigin ? m_shownOrigin->bytes.size() : 0);
    emit pictureShown();
    emit pictureChanged();
    if (std::function<void()> shown = std::exchange(m_whenShown, nullptr)) {
        shown();
    }
}

std::optional<model::ProjectPicture> PictureSources::shownPicture() const {
    // A picture let go of for a newer load's decode is still the one shown.
    if ((!document() && !m_surface.pictureReleased()) || !m_shownOrigin) {
        return std::nullopt;
    }
    Origin &origin = *m_shownOrigin;
    if (origin.bytes.isEmpty() && origin.pastedPng.isValid()) {
        origin.bytes = origin.pastedPng.result();
        origin.pastedPng = QFuture<QByteArray>();
    }
    if (origin.bytes.isEmpty()) {
        return std::nullopt;
    }
    return model::ProjectPicture{origin.bytes, origin.name, origin.pdfPage};
}

QString PictureSources::pictureFolder() const {
    return m_pictureFolder;
}

const picture::PictureDocumentPtr &PictureSources::document() const {
    return m_surface.document();
}

} // namespace mainwindow

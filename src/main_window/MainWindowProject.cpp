// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's project commands: a whole piece of work saved to one file and opened
// again, and the calibration of a saved project taken onto another picture.
#include "main_window/MainWindow.h"
#include "main_window/PictureSources.h"
#include "main_window/PictureSurface.h"
#include "main_window/WorkRecovery.h"
#include "main_window/ZoomLevels.h"
#include "model/ProjectFormat.h"
#include "model/Workspace.h"
#include "platform/FileDialogs.h"
#include "platform/MessageBox.h"
#include "platform/ProgramFacts.h"
#include "platform/ProjectFile.h"
#include "platform/RecoveryFile.h"
#include "platform/Services.h"
#include "platform/SingleInstance.h"

#include <QRectF>
#include <QWidget>

namespace mainwindow {

namespace {

QString projectFilter() {
    return QStringLiteral("Quorvane プロジェクト(*.qvproj)|*.qvproj|すべてのファイル(*.*)|*.*");
}

} // namespace

// Gathers the work from its three holders: the picture from the sources, the zoom from the
// surface, the rest from the workspace. Both saveProject and the recovery callback take their
// snapshot here, so a field added to the project must be filled in here and put back in
// showProject.
model::Project MainWindow::currentProject() const {
    model::Project project;
    project.picture = m_sources->shownPicture();
    project.calibration = m_workspace.calibration();
    project.referenceRows = m_workspace.referenceRows();
    project.format = m_workspace.liveFormat();
    project.pointList = m_workspace.pointList();
    project.zoom = m_surface->zoom();
    return project;
}

// A cancelled dialog and an empty path both come back as nullopt, so callers have one case to
// test.
std::optional<QString> MainWindow::chooseProjectFile() {
    platform::FileDialogRequest request;
    request.filter = projectFilter();
    request.filterIndex = 1;
    std::optional<QString> chosen = m_services.fileDialogs().getOpenFileName(request);
    if (!chosen || chosen->isEmpty()) {
        return std::nullopt;
    }
    return chosen;
}

// An empty result means the user has already been shown the reason, so callers just return.
std::optional<model::Project> MainWindow::readProject(const QString &path) {
    platform::ProjectFileRead read = platform::readProjectFile(path);
    // The zoom is the view's to judge: a project names a level the view has.
    if (read.project &&
        !(read.project->zoom >= kMinimumZoom && read.project->zoom <= kMaximumZoom)) {
        // Replacing the whole result drops the project and sets the error, so the block below
        // reports this refusal like a failed read.
        read = {std::nullopt, model::projectRefusalText(model::ProjectRefusal::OutOfRange)};
    }
    if (!read.project) {
        m_services.messageBox().show(read.error, platform::MsgIcon::Critical,
                                     platform::applicationTitle());
    }
    // A member of a local is not moved implicitly on return; without std::move the whole project
    // would be copied.
    return std::move(read.project);
}

void MainWindow::openProject() {
    if (const std::optional<QString> path = chooseProjectFile()) {
        openProjectFile(*path);
    }
}

void MainWindow::openProjectFile(const QString &path) {
    const std::optional<model::Project> project = readProject(path);
    if (!project) {
        return;
    }
    // The project's points replace the list: points no save has written are asked about.
    if (m_workspace.hasUnsavedPoints() &&
        !m_services.messageBox().askYesNo(
            QStringLiteral("保存されていない点があります。プロジェクトを開きますか？"),
            platform::MsgIcon::Warning, platform::applicationTitle())) {
        return;
    }
    openProjectContent(*project, [this] {
        m_workspace.markWorkSaved();
        if (m_recovery) {
            m_recovery->discard();
        }
    });
}

// Runs done after showProject: before returning when the project has no picture, otherwise from
// the picture's callback. That callback holds its own copy of the project, since the caller's may
// be gone by then.
void MainWindow::openProjectContent(const model::Project &project, std::function<void()> done) {
    if (!project.picture) {
        m_sources->closePicture();
        showProject(project);
        done();
        return;
    }
    // Everything else changes only once the picture has passed its checks and is shown.
    m_sources->openProjectPicture(*project.picture, [this, project, done = std::move(done)] {
        showProject(project);
        done();
    });
}

// Needs the project's picture to be shown already: zoomAbout returns at once without a document,
// so for a project with no picture the saved zoom has no effect.
void MainWindow::showProject(const model::Project &project) {
    m_workspace.restoreWork(project.calibration, project.referenceRows, project.format,
                            project.pointList);
    zoomAbout(project.zoom, QRectF(m_viewport->rect()).center());
}

void MainWindow::startRecovery(const QString &folder, const QString &lockName, bool holdsLock) {
    m_recovery = std::make_unique<WorkRecovery>(
        m_workspace, platform::RecoveryFile(folder, lockName, !holdsLock),
        [this] { return currentProject(); });
    const std::optional<model::Project> left = m_recovery->leftOver();
    if (!left) {
        return;
    }
    if (!m_services.messageBox().askYesNo(
            QStringLiteral("前回の作業が保存されずに終了しました。復元しますか？"),
            platform::MsgIcon::Warning, platform::applicationTitle(),
            platform::DefaultAnswer::Yes)) {
        m_recovery->keepLeftOver();
        return;
    }
    // The work comes back as it was: never saved, so quitting asks about it again.
    openProjectContent(*left, [] {});
}

// Does nothing until startRecovery has made m_recovery.
void MainWindow::keepWorkForRecovery() {
    if (m_recovery) {
        m_recovery->writeNow();
    }
}

void MainWindow::saveProject() {
    platform::FileDialogRequest request;
    request.title = QStringLiteral("プロジェクトを保存");
    request.filter = projectFilter();
    request.filterIndex = 1;
    request.flags = platform::kOverwritePrompt | platform::kHideReadOnly;
    // The suffix goes to the dialog without its first character, so .qvproj is passed as qvproj.
    request.defaultSuffix = model::projectFileSuffix().mid(1);
    const std::optional<QString> chosen = m_services.fileDialogs().getSaveFileName(request);
    if (!chosen || chosen->isEmpty()) {
        return;
    }
    // An empty return means the file was written. On failure the work stays marked as unsaved and
    // the recovery copy is kept.
    if (!platform::writeProjectFile(*chosen, currentProject()).isEmpty()) {
        m_services.messageBox().show(QStringLiteral("プロジェクトを保存できませんでした"),
                                     platform::MsgIcon::Critical, platform::applicationTitle());
        return;
    }
    m_workspace.markWorkSaved();
    if (m_recovery) {
        m_recovery->discard();
    }
}

// Takes only the calibration, its reference rows and the display format; the open picture, points
// and zoom stay. The file still passes all of readProject's checks, so one with a zoom out of
// range is refused here too.
void MainWindow::loadCalibrationFromProject() {
    const std::optional<QString> path = chooseProjectFile();
    if (!path) {
        return;
    }
    if (const std::optional<model::Project> project = readProject(*path)) {
        m_workspace.takeCalibrationAndFormat(project->calibration, project->referenceRows,
                                             project->format);
    }
}

} // namespace mainwindow

// SPDX-License-Identifier: GPL-3.0-or-later
// What every main-window suite needs: a started main window with its own instance lock, the
// controls found by name, and small pictures made for the test and pasted into it.
#pragma once

#include "dialogs/CalibrationDialog.h"
#include "dialogs/DisplayFormatDialog.h"
#include "dialogs/PointListWindow.h"
#include "main_window/MainWindow.h"
#include "main_window/PictureSurface.h"
#include "main_window/StartFacts.h"
#include "model/Workspace.h"
#include "picture/Twips.h"
#include "platform/JapaneseFonts.h"
#include "resources/Resources.h"
#include "support/FakeServices.h"

#include <QAction>
#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QLocale>
#include <QPointer>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>
#include <memory>

namespace testing {

// What the program's start does before its first window, so the windows look as they do there.
inline void initMainWindowSuite() {
    resources::initResources();
    platform::installJapaneseFontSubstitutes();
    QLocale::setDefault(QLocale::c());
}

// Runs the deletions that windows asked for with deleteLater.
inline void flushDeletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A lock name no other test or running copy uses, so the window never meets "another copy".
inline QString privateLockName() {
    return QStringLiteral("quorvane-test-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Changes the workspace's calibration lines as change says.
template <class Change> void changeCalibration(model::Workspace &workspace, Change change) {
    model::Calibration calibration = workspace.calibration();
    change(calibration);
    workspace.setCalibration(calibration);
}

// Whether window exists and is on screen.
// A calibration and reference rows the user made earlier, stored as an OK stores them, so that
// anything that touched them by mistake would show (logarithmic Y on request).
inline void calibrateEarlier(model::Workspace &workspace, bool logarithmicY = false) {
    model::Calibration state = workspace.calibration();
    state.xSlope = 0.002;
    state.xIntercept = -1.5;
    state.ySlope = -0.004;
    state.yIntercept = 12.25;
    state.yLog = logarithmicY;
    workspace.setCalibration(state);
    const QStringList values{QStringLiteral("3"), QStringLiteral("7"), QStringLiteral("11"),
                             QStringLiteral("13")};
    const QStringList positions{QStringLiteral("150"), QStringLiteral("1500"),
                                QStringLiteral("300"), QStringLiteral("900")};
    const QList<int> exponents{1, -1, 2, -3};
    model::ReferenceRows rows = workspace.referenceRows();
    for (int i = 0; i < 4; ++i) {
        const auto j = static_cast<std::size_t>(i);
        rows[j].valueText = values[i];
        rows[j].positionText = positions[i];
        rows[j].exponentValue = exponents[i];
    }
    workspace.setReferenceRows(rows);
}

inline bool isShown(const QWidget *window) {
    return window != nullptr && window->isVisible();
}

// One started main window for one test, on a fresh workspace and the given service doubles (or
// doubles of its own); closes everything when the test ends.
class StartedMainWindow {
public:
    explicit StartedMainWindow(const QString &commandLine = QString())
        : m_ownFakes(std::make_unique<FakeServices>()) {
        start(m_ownFakes->services, commandLine);
    }
    explicit StartedMainWindow(FakeServices &fakes, const QString &commandLine = QString()) {
        start(fakes.services, commandLine);
    }
    ~StartedMainWindow() {
        if (m_window) {
            m_window->exitProgram();
        }
        flushDeletes();
    }
    StartedMainWindow(const StartedMainWindow &) = delete;
    StartedMainWindow &operator=(const StartedMainWindow &) = delete;

    mainwindow::MainWindow *operator->() const { return m_window.data(); }
    mainwindow::MainWindow *window() const { return m_window.data(); }
    model::Workspace &workspace() { return m_workspace; }
    const model::Workspace &workspace() const { return m_workspace; }

    template <class T> T *child(const QString &name) const {
        return m_window->findChild<T *>(name);
    }
    QWidget *widget(const QString &name) const { return child<QWidget>(name); }
    QAction *action(const QString &name) const { return child<QAction>(name); }
    QWidget *surface() const { return widget(QStringLiteral("pictureSurface")); }
    // The same surface as the view that draws the crosshair.
    mainwindow::PictureSurface *view() const {
        return child<mainwindow::PictureSurface>(QStringLiteral("pictureSurface"));
    }
    QScrollBar *hScroll() const { return child<QScrollBar>(QStringLiteral("horizontalScrollBar")); }
    QScrollBar *vScroll() const { return child<QScrollBar>(QStringLiteral("verticalScrollBar")); }
    QWidget *client() const { return widget(QStringLiteral("clientArea")); }

    dialogs::CalibrationDialog *calibration() const { return m_window->calibrationDialog(); }
    dialogs::PointListWindow *pointList() const { return m_window->pointListWindow(); }
    dialogs::DisplayFormatDialog *displayFormat() const { return m_window->displayFormatDialog(); }

    bool exposed() const { return QTest::qWaitForWindowExposed(m_window.data()); }
    bool active() const {
        m_window->activateWindow();
        return QTest::qWaitForWindowActive(m_window.data());
    }

    // Resizes the window so that its client area has the given size in pixels.
    void resizeClient(const QSize &size) const {
        m_window->resize(m_window->size() - client()->size() + size);
    }

private:
    void start(platform::Services &services, const QString &commandLine) {
        mainwindow::StartFacts facts;
        facts.commandLine = commandLine;
        facts.instanceLockName = privateLockName();
        m_window = mainwindow::MainWindow::start(m_workspace, services, facts);
    }

    std::unique_ptr<FakeServices> m_ownFakes;
    model::Workspace m_workspace;
    QPointer<mainwindow::MainWindow> m_window;
};

// A picture of one colour with a differently coloured top-left pixel, so a grab shows where
// the picture's corner is.
inline QImage testPicture(const QSize &size, const QColor &fill = QColor(40, 120, 200)) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(fill);
    image.setPixelColor(0, 0, QColor(250, 10, 10));
    return image;
}

// Shows picture in window as a user does: put on the (fake) clipboard, then Edit > Paste.
inline void pastePicture(FakeServices &fakes, const StartedMainWindow &window,
                         const QImage &picture) {
    fakes.clipboard->picture = picture;
    window.action(QStringLiteral("pasteAction"))->trigger();
}

// Waits until window is on screen, then pastes picture into it; false when it never showed.
inline bool exposeAndPaste(FakeServices &fakes, const StartedMainWindow &window,
                           const QImage &picture) {
    if (!window.exposed()) {
        return false;
    }
    pastePicture(fakes, window, picture);
    return true;
}

// Saves picture into dir under name in the given format and returns the path.
inline QString savePicture(const QTemporaryDir &dir, const QString &name, const QImage &picture,
                           const char *format = "BMP") {
    const QString path = dir.filePath(name);
    if (!picture.save(path, format)) {
        return QString();
    }
    return path;
}

// picture as a file of the given format would hold it.
inline QByteArray encoded(const QImage &picture, const char *format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, format);
    return bytes;
}

// Writes bytes as the whole file at path; false when it could not be written.
inline bool writeFile(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The colour a user sees at point of widget (its children included).
inline QColor seenAt(QWidget *widget, const QPoint &point) {
    return widget->grab(QRect(point, QSize(1, 1))).toImage().pixelColor(0, 0);
}

} // namespace testing

// What every main-window suite needs: a started main window with its own instance lock, the
// controls found by name, and small pictures made for the test and pasted into it.
#pragma once

#include "main_window/StartFacts.h"
#include "main_window/frmMain.h"
#include "platform/FormInstance.h"
#include "platform/JapaneseFonts.h"
#include "platform/Twips.h"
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

// One started main window for one test; unloads everything when the test ends.
class StartedMainWindow {
public:
    explicit StartedMainWindow(const QString &commandLine = QString()) {
        mainwindow::StartFacts facts;
        facts.commandLine = commandLine;
        facts.instanceLockName = privateLockName();
        m_window = frmMain::start(facts);
    }
    ~StartedMainWindow() {
        if (m_window) {
            m_window->Form_Unload();
        }
        platform::FormInstanceBase::unloadAll();
        flushDeletes();
    }
    StartedMainWindow(const StartedMainWindow &) = delete;
    StartedMainWindow &operator=(const StartedMainWindow &) = delete;

    frmMain *operator->() const { return m_window.data(); }
    frmMain *window() const { return m_window.data(); }

    template <class T> T *child(const QString &name) const {
        return m_window->findChild<T *>(name);
    }
    QWidget *widget(const QString &name) const { return child<QWidget>(name); }
    QAction *action(const QString &name) const { return child<QAction>(name); }
    QWidget *picture2() const { return widget(QStringLiteral("Picture2")); }
    QScrollBar *hScroll() const { return child<QScrollBar>(QStringLiteral("HScroll1")); }
    QScrollBar *vScroll() const { return child<QScrollBar>(QStringLiteral("VScroll1")); }
    QWidget *client() const { return widget(QStringLiteral("frmMain_client")); }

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
    QPointer<frmMain> m_window;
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
    window.action(QStringLiteral("mnuEditPaste"))->trigger();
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

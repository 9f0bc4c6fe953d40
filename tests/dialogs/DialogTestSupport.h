// SPDX-License-Identifier: GPL-3.0-or-later
// What every dialog test needs: a fresh workspace, a stand-in for the main window, the service
// doubles, windows held the way the main window holds them, and controls found by name.
#pragma once

#include "model/Workspace.h"
#include "support/FakeServices.h"

#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QStringList>
#include <QTest>
#include <QWidget>
#include <functional>
#include <memory>

namespace testing {

// Lets the deletions that windows asked for with deleteLater happen.
inline void flushDeletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The child of window called name, failing the test when there is none.
template <class T> T *child(const QWidget &window, const QString &name) {
    T *found = window.findChild<T *>(name);
    if (!found) {
        QTest::qFail(qPrintable(QStringLiteral("no child ") + name), __FILE__, __LINE__);
    }
    return found;
}

// The object names of count widgets that Tab visits from first on.
inline QStringList tabChain(QWidget &first, int count) {
    QStringList names;
    QWidget *widget = &first;
    while (names.size() < count) {
        names << widget->objectName();
        do {
            widget = widget->nextInFocusChain();
        } while (!(widget->focusPolicy() & Qt::TabFocus));
    }
    return names;
}

// A plain widget standing in for the main window that owns the dialogs.
class OwnerWindow {
public:
    OwnerWindow() {
        m_window.setWindowTitle(QStringLiteral("Quorvane"));
        m_window.setGeometry(100, 100, 800, 600);
    }
    QWidget &window() { return m_window; }

private:
    QWidget m_window;
};

// One tool window held as the main window holds it: made on first use; with Discard, thrown
// away (at the next turn of the event loop) when it finishes, so the next use makes it afresh.
template <class T> class HeldWindow {
public:
    enum Ending { Keep, Discard };
    HeldWindow(std::function<T *()> make, Ending ending)
        : m_make(std::move(make)), m_ending(ending) {}
    ~HeldWindow() { delete m_window.data(); }
    HeldWindow(const HeldWindow &) = delete;
    HeldWindow &operator=(const HeldWindow &) = delete;

    T &get() {
        if (m_window.isNull()) {
            m_window = m_make();
            if (m_ending == Discard) {
                QObject::connect(m_window.data(), &QDialog::finished, m_window.data(),
                                 [this] { unload(); });
            }
        }
        return *m_window;
    }
    bool exists() const { return !m_window.isNull(); }
    T *ifExists() const { return m_window.data(); }
    void unload() {
        if (T *window = m_window.data()) {
            m_window.clear();
            window->hide();
            window->deleteLater();
        }
    }

private:
    std::function<T *()> m_make;
    Ending m_ending;
    QPointer<T> m_window;
};

// The stand-ins a dialog test runs against, made afresh for every test: a test class derives
// from it and calls startDialogTest() from its init() and endDialogTest() from its cleanup().
class DialogTestFixture {
protected:
    // A fresh workspace, fresh service doubles and an owner window, not yet shown.
    void startDialogTest() {
        m_workspace = std::make_unique<model::Workspace>();
        m_services = std::make_unique<FakeServices>();
        m_owner = std::make_unique<OwnerWindow>();
    }
    // The test's windows go first (endWindows), while the owner, the workspace and the doubles
    // they use are still there.
    void endDialogTest() {
        endWindows();
        flushDeletes();
        m_owner.reset();
        m_services.reset();
        m_workspace.reset();
    }
    virtual void endWindows() {}
    virtual ~DialogTestFixture() = default;

    model::Workspace &workspace() { return *m_workspace; }
    platform::Services &services() { return m_services->services; }

    std::unique_ptr<model::Workspace> m_workspace;
    std::unique_ptr<FakeServices> m_services;
    std::unique_ptr<OwnerWindow> m_owner;
};

} // namespace testing

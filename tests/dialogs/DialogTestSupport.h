// What every dialog test needs: the program's start state before each test, a stand-in for
// the main window, the service doubles, and windows found by their object names.
#pragma once

#include "model/SettingSlots.h"
#include "platform/FormInstance.h"
#include "support/FakeServices.h"

#include <QCoreApplication>
#include <QEvent>
#include <QStringList>
#include <QTest>
#include <QWidget>
#include <memory>

namespace testing {

// The main window's creation and load steps give the slots and the coordinate state their
// start values, as at every start of the program.
inline void resetProgramState() {
    mdlset::onMainWindowCreated();
    mdlset::onMainWindowLoaded();
}

// Unloads every window and lets the deferred deletions happen, so the next test loads afresh.
inline void unloadAllWindows() {
    platform::FormInstanceBase::unloadAll();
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
        platform::setMainWindow(&m_window);
    }
    ~OwnerWindow() { platform::setMainWindow(nullptr); }
    QWidget &window() { return m_window; }

private:
    QWidget m_window;
};

// The stand-ins a dialog test runs against, made afresh for every test: a test class derives
// from it and calls startDialogTest() from its init() and endDialogTest() from its cleanup().
class DialogTestFixture {
protected:
    // The program's start state, fresh service doubles and an owner window, not yet shown.
    void startDialogTest() {
        resetProgramState();
        m_services = std::make_unique<FakeServices>();
        m_owner = std::make_unique<OwnerWindow>();
    }
    // Unloads every window first, while the owner and the doubles they use are still there.
    void endDialogTest() {
        unloadAllWindows();
        m_owner.reset();
        m_services.reset();
    }

    std::unique_ptr<FakeServices> m_services;
    std::unique_ptr<OwnerWindow> m_owner;
};

} // namespace testing

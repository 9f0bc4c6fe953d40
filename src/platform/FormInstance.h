// Each window of the program exists at most once. Its FormInstance creates it, hidden and
// loaded, the first time anything refers to it (asking whether it is visible included),
// and unload destroys it so that the next reference creates it afresh.
#pragma once

#include <QPointer>
#include <QWidget>

namespace platform {

// The main window, owner of the owned tool windows; null until it exists.
QWidget *mainWindow();
void setMainWindow(QWidget *window);

class FormInstanceBase {
public:
    virtual ~FormInstanceBase();
    virtual bool isLoaded() const = 0;
    virtual void unload() = 0;
    // Unloads every loaded window, the most recently created first.
    static void unloadAll();

protected:
    FormInstanceBase();
    void markLoaded();

private:
    unsigned m_loadOrder = 0;
};

// T is a QWidget whose constructor takes the owner window (it may ignore it) and runs the
// window's load handling.
template <class T> class FormInstance final : public FormInstanceBase {
public:
    T &get() {
        if (m_form.isNull()) {
            m_form = new T(mainWindow());
            markLoaded();
        }
        return *m_form;
    }
    T *operator->() { return &get(); }
    bool isLoaded() const override { return !m_form.isNull(); }
    // Asking loads the window, as any other reference does.
    bool isVisible() { return get().isVisible(); }
    T *ifLoaded() const { return m_form.data(); }

    // Hides the window and drops it. The widget itself goes at the next turn of the event loop,
    // so a window may unload itself from one of its own handlers.
    void unload() override {
        if (T *form = m_form.data()) {
            m_form.clear();
            form->hide();
            form->deleteLater();
        }
    }

private:
    QPointer<T> m_form;
};

} // namespace platform

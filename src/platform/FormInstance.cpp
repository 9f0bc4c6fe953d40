/*
 * Keeps a process-wide list of window holders and the main window that each new form is given as
 * its owner. A holder joins the list when constructed and leaves it when destroyed. The main
 * window must be set before a form is first created, or that form gets a null owner.
 */
#include "platform/FormInstance.h"

#include <algorithm>
#include <vector>

namespace platform {

namespace {

QPointer<QWidget> &mainWindowSlot() {
    static QPointer<QWidget> window;
    return window;
}

struct Registry {
    std::vector<FormInstanceBase *> instances;
    unsigned nextOrder = 1;
};

// Built on first use, so a holder constructed during static initialization in another source file
// finds it ready, and it outlives that holder.
Registry &registry() {
    static Registry r;
    return r;
}

} // namespace

QWidget *mainWindow() { return mainWindowSlot().data(); }
void setMainWindow(QWidget *window) { mainWindowSlot() = window; }

FormInstanceBase::FormInstanceBase() { registry().instances.push_back(this); }

FormInstanceBase::~FormInstanceBase() {
    auto &list = registry().instances;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void FormInstanceBase::markLoaded() { m_loadOrder = registry().nextOrder++; }

void FormInstanceBase::unloadAll() {
    std::vector<FormInstanceBase *> loaded;
    for (FormInstanceBase *instance : registry().instances) {
        if (instance->isLoaded()) {
            loaded.push_back(instance);
        }
    }
    // A reloaded window takes a fresh number: of orders 1, 2 and 3, reloading the first makes it
    // 4, so it now unloads first.
    std::sort(loaded.begin(), loaded.end(), [](const FormInstanceBase *a, const FormInstanceBase *b) {
        return a->m_loadOrder > b->m_loadOrder;
    });
    for (FormInstanceBase *instance : loaded) {
        instance->unload();
    }
}

} // namespace platform

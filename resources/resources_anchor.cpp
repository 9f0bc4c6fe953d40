// SPDX-License-Identifier: GPL-3.0-or-later
// Makes the compiled icons and help pages reachable from a static library: the program and every
// test that shows a window call initResources() once before they use one.
#include <QtGlobal>

static void initQuorvaneResources() {
    Q_INIT_RESOURCE(quorvane);
    Q_INIT_RESOURCE(help);
}

namespace resources {
void initResources() {
    initQuorvaneResources();
}
} // namespace resources

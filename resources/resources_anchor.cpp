// Makes the compiled icons reachable from a static library: the program and every test that
// shows a window call initResources() once before they use an icon.
#include <QtGlobal>

static void initQuorvaneResources() { Q_INIT_RESOURCE(quorvane); }

namespace resources {
void initResources() { initQuorvaneResources(); }
} // namespace resources

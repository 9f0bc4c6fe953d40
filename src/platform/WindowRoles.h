// SPDX-License-Identifier: GPL-3.0-or-later
// The accessible role of the program's own top-level windows: a window made from a plain
// QWidget (the loupe, the help) would be announced as a "filler", not a window, by a screen
// reader; it gets the window role that the main window and the dialogs have.
#pragma once

namespace platform {

// Installs the accessibility factory; once per process, before the windows are shown.
void installWindowRoles();

} // namespace platform

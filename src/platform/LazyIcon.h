// SPDX-License-Identifier: GPL-3.0-or-later
// Icons made the first time they are drawn or measured, not when they are asked for: decoding
// PNGs (and loading the image plugins that come with the first read) then costs nothing
// before the window first shows.
#pragma once

#include <QIcon>
#include <QStringList>
#include <functional>

class QApplication;

namespace platform {

// The icon `make` returns, made on first use.
QIcon lazyIcon(std::function<QIcon()> make);
// The files are added to a QIcon in this order on first use, as QIcon::addFile would.
QIcon lazyIcon(const QStringList &files);

// Makes the style's own icons (the menu and tool bars' extension buttons among them) lazy
// too; the style still draws and chooses everything else.
void installLazyStyleIcons(QApplication &application);

} // namespace platform

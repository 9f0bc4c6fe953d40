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
// The files are added to a QIcon in this order on first use, as iconFromFiles does.
QIcon lazyIcon(const QStringList &files);
// An icon of the picture files (PNG and the like), each read in the format its suffix names:
// QIcon::addFile would ask every image plugin what the file is, loading the ones (Qt SVG,
// TIFF, WebP) only the render process needs.
QIcon iconFromFiles(const QStringList &files);

// Makes the style's own icons (the menu and tool bars' extension buttons among them) lazy
// too; the style still draws and chooses everything else.
void installLazyStyleIcons(QApplication &application);

} // namespace platform

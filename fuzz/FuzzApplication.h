// SPDX-License-Identifier: GPL-3.0-or-later
// The one GUI application a fuzz target's inputs share: fonts and the raster engine need one,
// and the offscreen platform needs no display; and the render process the loader starts.
#pragma once

#include "picture/RenderClient.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QString>
#include <QtGlobal>

namespace fuzzing {

// Creates the application on the first call; name is the program name it is given.
inline QGuiApplication &application(const char *name) {
    static int argc = 1;
    static QByteArray programName(name);
    static char *argv[] = {programName.data(), nullptr};
    // Chosen once, just before the application exists, not again for every input.
    static const bool offscreen = qputenv("QT_QPA_PLATFORM", "offscreen");
    Q_UNUSED(offscreen)
    static QGuiApplication app(argc, argv);
    // The kinds the render process draws are drawn by the one built beside the targets.
    static const bool renderer = [] {
        picture::RenderClient::setProgram(QStringLiteral(QUORVANE_RENDER_PROGRAM));
        return true;
    }();
    Q_UNUSED(renderer)
    return app;
}

} // namespace fuzzing

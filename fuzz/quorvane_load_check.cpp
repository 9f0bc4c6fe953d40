// SPDX-License-Identifier: GPL-3.0-or-later
// Loads each picture named on the command line through the program's loader and exits, so a
// memory checker can watch the decoders and the metafile player, Qt's and libjpeg's code
// included, at work on real files. Prints one line per file: its size, or the refusal.
#include "picture/PictureLoader.h"
#include "picture/RenderClient.h"
#include "platform/JapaneseFonts.h"

#include <QGuiApplication>
#include <QStringList>
#include <cstdio>

int main(int argc, char *argv[]) {
    // Fonts and the raster engine need an application; the offscreen platform needs no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    platform::installJapaneseFontSubstitutes();
    // The render process built beside this check, watched by the memory checker as a child.
    picture::RenderClient::setProgram(QStringLiteral(QUORVANE_RENDER_PROGRAM));
    const QStringList paths = app.arguments().mid(1);
    if (paths.isEmpty()) {
        std::fputs("usage: quorvane_load_check PICTURE...\n", stderr);
        return 2;
    }
    for (const QString &path : paths) {
        picture::PictureLoadResult result = picture::loadPictureFile(path);
        // A PDF of several pages is checked by its first page, as the page choice offers it.
        if (result.needsPageChoice()) {
            result = picture::loadPdfPage(*result.pages, 0);
        }
        const QString line = result.ok() ? QStringLiteral("%1: %2 x %3\n")
                                               .arg(path)
                                               .arg(result.image.width())
                                               .arg(result.image.height())
                                         : QStringLiteral("%1: refused: %2\n")
                                               .arg(path, picture::refusalMessage(result.refusal));
        std::fputs(line.toLocal8Bit().constData(), stdout);
    }
    return 0;
}

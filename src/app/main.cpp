// SPDX-License-Identifier: GPL-3.0-or-later
// Quorvane: reads graph coordinates off a picture of a chart.
#include "main_window/MainWindow.h"
#include "main_window/StartFacts.h"
#include "model/Workspace.h"
#include "platform/CommandLine.h"
#include "platform/JapaneseFonts.h"
#include "platform/LazyIcon.h"
#include "platform/RecoveryFile.h"
#include "platform/Services.h"
#include "platform/TerminationSignals.h"
#include "platform/ToolkitTranslations.h"
#include "platform/WindowRoles.h"
#include "resources/Resources.h"

#include <QApplication>
#include <QPointer>
#include <QProcessEnvironment>
#include <optional>

int main(int argc, char *argv[]) {
    // --help, --version, an unknown option and a missing display are answered before
    // QApplication exists, so they work without a display and are never taken for a picture.
    const QStringList givenArguments = platform::nativeArguments(argc, argv);
    if (const std::optional<int> status = platform::endBeforeWindows(givenArguments)) {
        return *status;
    }

    QApplication app(argc, argv);
    resources::initResources();
    platform::installJapaneseFontSubstitutes();
    platform::installToolkitTranslations(app);
    platform::installLazyStyleIcons(app);
    platform::installWindowRoles();

    // Read again once Qt has taken its own options (-platform, -style, ...) out of argv, which
    // are not part of the picture path; from argv's bytes, as arguments() would replace those
    // that are no text.
    mainwindow::StartFacts facts;
    facts.commandLine =
        platform::parseCommandLine(platform::nativeArguments(argc, argv)).pictureText;
    facts.recoveryFolder = platform::recoveryFolder();

    // The program ends when the main window is gone, not when its last window closes: the
    // main window closes every other window and then itself.
    QApplication::setQuitOnLastWindowClosed(false);
    model::Workspace workspace;
    platform::Services services;
    // The clipboard is read on the display Qt opened, which a -display option taken out of argv
    // may have named.
    services.setClipboard(platform::systemClipboardService(
        platform::x11DisplayName(givenArguments, QProcessEnvironment::systemEnvironment())));
    mainwindow::MainWindow *window = mainwindow::MainWindow::start(workspace, services, facts);
    QObject::connect(window, &QObject::destroyed, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    // A closed terminal, a logout, kill or Ctrl+C: the work is kept for the next start, then
    // the program ends as the signal says.
    platform::TerminationSignals termination;
    QObject::connect(&termination, &platform::TerminationSignals::received, &app,
                     [shown = QPointer<mainwindow::MainWindow>(window)](int signal) {
                         if (shown) {
                             shown->keepWorkForRecovery();
                         }
                         platform::TerminationSignals::endBy(signal);
                     });
    return QApplication::exec();
}

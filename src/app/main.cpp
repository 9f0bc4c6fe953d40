// Quorvane: reads graph coordinates off a picture of a chart.
#include "main_window/StartFacts.h"
#include "main_window/frmMain.h"
#include "platform/JapaneseFonts.h"
#include "resources/Resources.h"

#include <QApplication>

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    resources::initResources();
    platform::installJapaneseFontSubstitutes();

    // Program options (such as --help and --version) are answered here, before any window.

    mainwindow::StartFacts facts;
    facts.commandLine = mainwindow::StartFacts::commandLineText(QCoreApplication::arguments());

    // The program ends when the main window is unloaded, not when its last window closes: the
    // main window unloads every other window and then itself.
    QApplication::setQuitOnLastWindowClosed(false);
    frmMain *window = frmMain::start(facts);
    QObject::connect(window, &QObject::destroyed, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    return QApplication::exec();
}

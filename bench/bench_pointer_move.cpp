// SPDX-License-Identifier: GPL-3.0-or-later
// Pointer move over the picture with the crosshair on: the readout, the status text and the
// crosshair repaint for one move, on a 1000 x 1000 and on a 16000 x 16000 picture; and the same
// at 800 % and with the loupe following. Each move is a real QMouseEvent sent to the picture
// surface, after which the event loop carries out the repaints it caused; the figures should
// not depend on the size of the picture.
#include "dialogs/LoupeWindow.h"
#include "main_window/MainWindow.h"
#include "main_window/PictureSurface.h"
#include "model/Workspace.h"
#include "platform/Services.h"
#include "support/AllocationCount.h"
#include "support/BenchInputs.h"
#include "support/BenchMain.h"

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>
#include <map>
#include <vector>

namespace {

// Counts the paint events of the widgets one move must repaint, to show the repaint happened.
class PaintCounter final : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Paint) {
            ++paints;
        }
        return QObject::eventFilter(watched, event);
    }
};

mainwindow::MainWindow *mainWindow() {
    static model::Workspace workspace;
    static platform::Services services;
    static mainwindow::MainWindow *window = [] {
        mainwindow::StartFacts facts;
        // A lock of its own, so a running copy of the program does not close the window.
        facts.instanceLockName =
            QStringLiteral("quorvane-bench-%1").arg(QCoreApplication::applicationPid());
        mainwindow::MainWindow *w = mainwindow::MainWindow::start(workspace, services, facts);
        QCoreApplication::processEvents();
        return w;
    }();
    return window;
}

// One move after another over the visible part of the view, with the view at zoom (in percent)
// and the loupe and the crosshair on or off.
void measurePointerMoves(benchmark::State &st, int side, int zoomPercent, bool loupeOn,
                         bool crosshairOn = true) {
    // Set before anything can skip the run: the CSV report needs the same columns in every run.
    st.counters["paints_per_move"] = 0;
    st.counters["allocations_per_move"] = 0;
    mainwindow::MainWindow *window = mainWindow();
    auto *surface =
        window->findChild<mainwindow::PictureSurface *>(QStringLiteral("pictureSurface"));
    auto *readout = window->findChild<QLabel *>(QStringLiteral("readoutPanel"));
    if (surface == nullptr || readout == nullptr) {
        st.SkipWithError("the main window lacks its picture surface or readout panel");
        return;
    }
    // Drawn once per size and shared with the surface: repetitions do not draw it again.
    static std::map<int, QImage> pictures;
    QImage &picture = pictures[side];
    if (picture.isNull()) {
        picture = bench::drawChart(QSize(side, side));
    }
    surface->setPicture(picture);
    window->layoutViewport();
    window->zoomAbout(zoomPercent / 100.0, QPointF(0, 0));
    window->findChild<QAction *>(QStringLiteral("loupeAction"))->setChecked(loupeOn);
    if (loupeOn && (window->loupeWindow() == nullptr || !window->loupeWindow()->isVisible())) {
        st.SkipWithError("the loupe did not show");
        return;
    }
    window->findChild<QAction *>(QStringLiteral("crosshairAction"))->setChecked(crosshairOn);
    QCoreApplication::processEvents();
    if (surface->crosshairShown() != crosshairOn) {
        st.SkipWithError("the crosshair did not turn on or off");
        return;
    }

    PaintCounter counter;
    std::vector<QObject *> watchedObjects{readout, surface};
    if (loupeOn) {
        watchedObjects.push_back(window->loupeWindow()->view());
    }
    for (QObject *watched : watchedObjects) {
        watched->installEventFilter(&counter);
    }
    // Positions inside the visible part of the viewport, a different one at every move.
    const std::uint64_t allocationsBefore = bench::allocationCount();
    const int step = bench::walkPointer(st, surface, surface->parentWidget()->size());
    st.counters["paints_per_move"] = double(counter.paints) / double(std::max(1, step));
    st.counters["allocations_per_move"] =
        double(bench::allocationCount() - allocationsBefore) / double(std::max(1, step));
    for (QObject *watched : watchedObjects) {
        watched->removeEventFilter(&counter);
    }
    window->findChild<QAction *>(QStringLiteral("loupeAction"))->setChecked(false);
    window->zoomToActualSize();
}

void BM_PointerMove(benchmark::State &st) {
    measurePointerMoves(st, int(st.range(0)), 100, false);
}

void BM_PointerMoveView(benchmark::State &st) {
    measurePointerMoves(st, int(st.range(0)), int(st.range(1)), st.range(2) != 0);
}

// The same with the crosshair off: the readout alone.
void BM_PointerMoveNoCrosshair(benchmark::State &st) {
    measurePointerMoves(st, 1000, int(st.range(0)), false, false);
}

} // namespace

BENCHMARK(BM_PointerMove)->ArgName("side")->Arg(1000)->Arg(16000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PointerMoveView)
    ->ArgNames({"side", "zoom", "loupe"})
    ->ArgsProduct({{1000, 16000}, {100, 800}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PointerMoveNoCrosshair)
    ->ArgName("zoom")
    ->Arg(100)
    ->Arg(800)
    ->Unit(benchmark::kMicrosecond);

QUORVANE_BENCH_MAIN_WITH_APPLICATION()

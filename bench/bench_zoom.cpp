// SPDX-License-Identifier: GPL-3.0-or-later
// Zoom and scroll on heavy vector pictures in the real main window: the time from a zoom step
// to its first frame, the GUI thread's longest stall while the view renders (an event-loop
// heartbeat), and the time until the sharp view is in, beside one render of the same visible
// area made in line by the document's own renderer (Qt SVG, Poppler, the metafile player).
// The pictures are made here: an SVG of 100,000 points, an EMF of about 24 MB and a PDF page
// of 200,000 marks. Then a 16384 square raster zoomed out, until the reduced copy it is drawn
// from is in. --quick makes small ones and takes two steps, for ctest.
#include "main_window/MainWindow.h"
#include "main_window/PictureSurface.h"
#include "model/Workspace.h"
#include "picture/PictureLoader.h"
#include "platform/Services.h"
#include "tst_emfbuilder.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>

namespace {

constexpr QSize kPicture(1000, 700); // every picture's size at 100 %
constexpr QSize kWindow(1200, 800);

struct Sizes {
    int svgPoints = 100000;
    int emfShapes = 1000000;
    int pdfMarks = 200000;
    int zoomSteps = 5;
    int scrolls = 4;
    int rasterSide = 16384;
};

QPointF scatterPoint(QRandomGenerator &random, int i, int count) {
    const double x = 20 + (kPicture.width() - 40) * double(i) / count;
    const double y =
        kPicture.height() / 2.0 + 250 * std::sin(i * 0.001) + 40 * (random.generateDouble() - 0.5);
    return {x, y};
}

QString makeSvg(const QString &path, int points) {
    QRandomGenerator random(1);
    QByteArray text = QByteArrayLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"") +
                      QByteArray::number(kPicture.width()) + "\" height=\"" +
                      QByteArray::number(kPicture.height()) + "\">\n";
    for (int i = 0; i < points; ++i) {
        const QPointF p = scatterPoint(random, i, points);
        text += "<circle cx=\"" + QByteArray::number(p.x(), 'f', 3) + "\" cy=\"" +
                QByteArray::number(p.y(), 'f', 3) +
                "\" r=\"1.5\" fill=\"#1f77b4\" stroke=\"#0b3d6b\" stroke-width=\"0.4\"/>\n";
    }
    text += "</svg>\n";
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size()) {
        return {};
    }
    return path;
}

QString makeEmf(const QString &path, int shapes) {
    QRandomGenerator random(2);
    testing::EmfBuilder emf(kPicture.width(), kPicture.height());
    emf.pen(1, 0, 1, testing::emfColor(10, 60, 110)).select(1);
    emf.brush(2, 0, testing::emfColor(31, 119, 180)).select(2);
    for (int i = 0; i < shapes; ++i) {
        const QPoint p = scatterPoint(random, i, shapes).toPoint();
        emf.ellipse(p.x() - 2, p.y() - 2, p.x() + 2, p.y() + 2);
    }
    const QByteArray bytes = emf.build();
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        return {};
    }
    return path;
}

QString makePdf(const QString &path, int marks) {
    QRandomGenerator random(3);
    QPdfWriter writer(path);
    writer.setResolution(96);
    writer.setPageSize(QPageSize(QSizeF(kPicture) * 72.0 / 96.0, QPageSize::Point));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter(&writer);
    painter.setPen(QPen(QColor(11, 61, 107), 0.4));
    painter.setBrush(QColor(31, 119, 180));
    for (int i = 0; i < marks; ++i) {
        const QPointF p = scatterPoint(random, i, marks);
        painter.drawRect(QRectF(p - QPointF(1.5, 1.5), QSizeF(3, 3)));
    }
    return painter.end() ? path : QString();
}

// The GUI thread's own CPU time, in milliseconds: beside a stall's wall time it tells work done
// on that thread from time it was not running (waiting, or preempted on a busy machine).
double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// The longest gap between two heartbeats, and the GUI thread's CPU time within it.
struct Stall {
    double wallMs = 0;
    double cpuMs = 0;
};

// Runs the event loop until done() holds, with a heartbeat timer; returns the longest gap
// between two heartbeats (or from the start to the first), in milliseconds.
Stall longestStall(const std::function<bool()> &done, QElapsedTimer &clock, double *doneAt) {
    double last = clock.nsecsElapsed() / 1e6;
    double lastCpu = threadCpuMs();
    Stall longest;
    QTimer heartbeat;
    heartbeat.setTimerType(Qt::PreciseTimer);
    heartbeat.setInterval(1);
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        const double now = clock.nsecsElapsed() / 1e6;
        const double cpu = threadCpuMs();
        if (now - last > longest.wallMs) {
            longest = Stall{now - last, cpu - lastCpu};
        }
        last = now;
        lastCpu = cpu;
    });
    heartbeat.start();
    const QElapsedTimer limit = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    while (!done() && limit.elapsed() < 120000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    }
    *doneAt = clock.nsecsElapsed() / 1e6;
    // The heartbeat that would come after the last event handled.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    }
    return longest;
}

struct Step {
    double frameMs = 0;    // the step's handling and its first repaint
    double stallMs = 0;    // the longest the GUI thread was away from its event loop
    double stallCpuMs = 0; // the GUI thread's CPU time within that longest stall
    double sharpMs = 0;    // until the render of what is seen is on screen
    double inlineMs = 0;   // one in-line render of the same visible area
};

// One render of what the view shows, at its zoom, made in line.
double inlineRender(const picture::PictureDocument &document, mainwindow::PictureSurface &surface,
                    QWidget &view) {
    const double zoom = surface.zoom();
    const QRect seen =
        QRect(surface.mapFrom(&view, QPoint(0, 0)), view.size()).intersected(surface.rect());
    QElapsedTimer clock;
    clock.start();
    const QImage image = document.renderPart(zoom, zoom, seen);
    const double ms = clock.nsecsElapsed() / 1e6;
    return image.isNull() ? -1 : ms;
}

Step measure(const std::function<void()> &act, mainwindow::PictureSurface &surface, QWidget &view) {
    Step step;
    QElapsedTimer clock;
    clock.start();
    const double cpuAtStart = threadCpuMs();
    act();
    view.repaint();
    step.frameMs = clock.nsecsElapsed() / 1e6;
    const double frameCpuMs = threadCpuMs() - cpuAtStart;
    double sharpAt = 0;
    const Stall stall = longestStall([&] { return surface.sharp(); }, clock, &sharpAt);
    step.stallMs = std::max(stall.wallMs, step.frameMs);
    step.stallCpuMs = stall.wallMs > step.frameMs ? stall.cpuMs : frameCpuMs;
    step.sharpMs = sharpAt;
    // Let the margin render finish so the next step starts from a quiet view.
    double idleAt = 0;
    longestStall([&] { return !surface.rendering(); }, clock, &idleAt);
    step.inlineMs = inlineRender(*surface.document(), surface, view);
    return step;
}

void report(const char *picture, const char *what, const Step &s) {
    std::printf("%-5s %-22s first frame %7.1f ms  longest stall %7.1f ms (busy %5.1f ms)  "
                "sharp %8.1f ms  in-line render %8.1f ms\n",
                picture, what, s.frameMs, s.stallMs, s.stallCpuMs, s.sharpMs, s.inlineMs);
    std::fflush(stdout);
}

void run(mainwindow::MainWindow &window, const char *name, const QString &path,
         const Sizes &sizes) {
    picture::PictureLoadResult loaded = picture::loadPictureFile(path);
    if (!loaded.document) {
        std::printf("%s: not loaded\n", name);
        return;
    }
    auto *surface =
        window.findChild<mainwindow::PictureSurface *>(QStringLiteral("pictureSurface"));
    auto *view = surface->parentWidget();
    auto *zoomIn = window.findChild<QAction *>(QStringLiteral("zoomInAction"));
    auto *actual = window.findChild<QAction *>(QStringLiteral("actualSizeAction"));
    surface->setDocument(loaded.document);
    window.layoutViewport();
    view->repaint();
    for (int i = 0; i < sizes.zoomSteps; ++i) {
        const Step step = measure([&] { zoomIn->trigger(); }, *surface, *view);
        char what[32];
        std::snprintf(what, sizeof what, "zoom to %.0f %%", surface->zoom() * 100);
        report(name, what, step);
    }
    auto *bar = window.findChild<QScrollBar *>(QStringLiteral("verticalScrollBar"));
    for (int i = 0; i < sizes.scrolls; ++i) {
        const Step step =
            measure([&] { bar->setValue(bar->value() + bar->pageStep()); }, *surface, *view);
        report(name, "scroll by a page", step);
    }
    actual->trigger();
    surface->setDocument(nullptr);
}

// A large raster zoomed out step by step: the first frame, the GUI thread's longest stall and
// when the reduced copy the view then draws from is in (made on a worker).
void runRaster(mainwindow::MainWindow &window, int side, int steps) {
    QImage image(side, side, QImage::Format_RGB32);
    if (image.isNull()) {
        std::printf("raster %d: no memory\n", side);
        return;
    }
    for (int y = 0; y < side; ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < side; ++x) {
            row[x] = (x / 8 + y / 8) % 2 ? 0xff000000 : 0xffffffff;
        }
    }
    auto *surface =
        window.findChild<mainwindow::PictureSurface *>(QStringLiteral("pictureSurface"));
    auto *view = surface->parentWidget();
    auto *zoomOut = window.findChild<QAction *>(QStringLiteral("zoomOutAction"));
    auto *actual = window.findChild<QAction *>(QStringLiteral("actualSizeAction"));
    surface->setPicture(std::move(image));
    window.layoutViewport();
    view->repaint();
    char name[16];
    std::snprintf(name, sizeof name, "%d²", side);
    for (int i = 0; i < steps; ++i) {
        QElapsedTimer clock;
        clock.start();
        zoomOut->trigger();
        view->repaint();
        Step step;
        step.frameMs = clock.nsecsElapsed() / 1e6;
        double copyAt = 0;
        const Stall stall =
            longestStall([&] { return !surface->reducedCopyPending(); }, clock, &copyAt);
        step.stallMs = std::max(stall.wallMs, step.frameMs);
        step.stallCpuMs = stall.cpuMs;
        step.sharpMs = copyAt;
        step.inlineMs = -1;
        char what[32];
        std::snprintf(what, sizeof what, "zoom to %.0f %%", surface->zoom() * 100);
        report(name, what, step);
    }
    actual->trigger();
    surface->setDocument(nullptr);
}

} // namespace

int main(int argc, char **argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    Sizes sizes;
    if (app.arguments().contains(QStringLiteral("--quick"))) {
        sizes = Sizes{5000, 20000, 5000, 2, 1, 2048};
    }
    QTemporaryDir dir;
    const QString svg = makeSvg(dir.filePath(QStringLiteral("points.svg")), sizes.svgPoints);
    const QString emf = makeEmf(dir.filePath(QStringLiteral("marks.emf")), sizes.emfShapes);
    const QString pdf = makePdf(dir.filePath(QStringLiteral("marks.pdf")), sizes.pdfMarks);
    if (svg.isEmpty() || emf.isEmpty() || pdf.isEmpty()) {
        std::fprintf(stderr, "could not write the pictures\n");
        return 1;
    }
    for (const QString &file : {svg, emf, pdf}) {
        std::printf("%s: %.1f MB\n", qPrintable(QFileInfo(file).fileName()),
                    QFileInfo(file).size() / 1e6);
    }

    model::Workspace workspace;
    platform::Services services;
    mainwindow::StartFacts facts;
    facts.instanceLockName =
        QStringLiteral("quorvane-bench-zoom-%1").arg(QCoreApplication::applicationPid());
    mainwindow::MainWindow *window = mainwindow::MainWindow::start(workspace, services, facts);
    window->resize(kWindow);
    QCoreApplication::processEvents();
    run(*window, "SVG", svg, sizes);
    run(*window, "EMF", emf, sizes);
    run(*window, "PDF", pdf, sizes);
    runRaster(*window, sizes.rasterSide, 5);
    window->close();
    return 0;
}

// SPDX-License-Identifier: GPL-3.0-or-later
// What the render process costs: starting one (spawn, sandbox, Qt's set-up) and opening a
// small SVG in it; opening an SVG and a PDF page and rendering a zoomed part through the
// running process, each against the same code run in line.
#include "picture/PdfDocument.h"
#include "picture/RemoteDocuments.h"
#include "picture/RenderClient.h"
#include "picture/SvgDocument.h"
#include "render/PdfPages.h"
#include "render/SvgDrawing.h"
#include "support/BenchMain.h"

#include <QFile>
#include <QString>

namespace {

// An unreadable file gives an empty array, not an error, so a missing fixture first shows up when
// the bytes are opened.
QByteArray fixture(const char *name) {
    QFile file(QStringLiteral(QUORVANE_TEST_DATA "/") + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The refusal reason is dropped here. Callers learn of a failed open only from a null pointer.
picture::PictureDocumentPtr openSvg(picture::RenderClient &client, const QByteArray &bytes) {
    std::optional<picture::PictureRefused> why;
    return picture::openRemoteDrawing(client, picture::protocol::OpenKind::Svg, bytes, 0,
                                      nullptr, &why);
}

void BM_StartAndOpenSvg(benchmark::State &state) {
    const QByteArray svg = fixture("svg/chart.svg");
    for (auto _ : state) {
        // Made inside the loop, so no iteration reuses a client from the one before. Its
        // destruction at the end of the body is timed as well.
        picture::RenderClient client{QStringLiteral(QUORVANE_RENDER_PROGRAM)};
        if (!openSvg(client, svg)) {
            state.SkipWithError("not opened");
            return;
        }
    }
}

void BM_OpenSvg_Process(benchmark::State &state) {
    const QByteArray svg = fixture("svg/chart.svg");
    // One client, made before timing begins, serves all the iterations, in contrast to
    // BM_StartAndOpenSvg.
    picture::RenderClient client{QStringLiteral(QUORVANE_RENDER_PROGRAM)};
    for (auto _ : state) {
        benchmark::DoNotOptimize(openSvg(client, svg));
    }
}

void BM_OpenSvg_InLine(benchmark::State &state) {
    const QByteArray svg = fixture("svg/chart.svg");
    for (auto _ : state) {
        benchmark::DoNotOptimize(render::loadSvgDocument(svg));
    }
}

void BM_OpenPdfPage_Process(benchmark::State &state) {
    const QByteArray pdf = fixture("pdf/one-page.pdf");
    for (auto _ : state) {
        // Opening the file and fetching page 0 are timed together, as in the in-line twin. A file
        // that does not open yields a null page.
        const std::optional<picture::PdfFile> file = picture::PdfFile::open(pdf);
        benchmark::DoNotOptimize(file ? file->page(0) : nullptr);
    }
}

void BM_OpenPdfPage_InLine(benchmark::State &state) {
    const QByteArray pdf = fixture("pdf/one-page.pdf");
    for (auto _ : state) {
        const std::optional<render::PdfPages> file = render::PdfPages::open(pdf);
        benchmark::DoNotOptimize(file ? file->page(0) : nullptr);
    }
}

// A 1024 x 768 part of the SVG at 400 %, as the view asks for one.
void renderPart(benchmark::State &state, const picture::PictureDocumentPtr &document) {
    // The callers open the document before this function is entered, so the loop times rendering
    // alone. A null document must stop here because the loop dereferences it.
    if (!document) {
        state.SkipWithError("not opened");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(document->renderPart(4, 4, QRect(512, 384, 1024, 768)));
    }
}

void BM_RenderPart_Process(benchmark::State &state) {
    picture::RenderClient client{QStringLiteral(QUORVANE_RENDER_PROGRAM)};
    // The document is a temporary that lasts until this call returns, while the client lives to
    // the end of the function, so the document is released first.
    renderPart(state, openSvg(client, fixture("svg/chart.svg")));
}

void BM_RenderPart_InLine(benchmark::State &state) {
    renderPart(state, render::loadSvgDocument(fixture("svg/chart.svg")));
}

} // namespace

// Wall time is needed because CPU time spent in the render process is not counted in this one. The
// in-line rows use the same clock so that each pair compares.
BENCHMARK(BM_StartAndOpenSvg)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenSvg_Process)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenSvg_InLine)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenPdfPage_Process)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenPdfPage_InLine)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RenderPart_Process)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RenderPart_InLine)->Unit(benchmark::kMillisecond)->UseRealTime();

QUORVANE_BENCH_MAIN_WITH_APPLICATION()

// SPDX-License-Identifier: GPL-3.0-or-later
// How exactly and how fast snapping finds what a chart was drawn from. Charts with known truth
// (support/SnapCharts) are snapped from up to 3 pixels off each marker or line; the precision
// table (worst and median error in picture pixels, and how often the snap missed) is printed
// first, then Google Benchmark times one snap per row.
//
// Vector rows snap on picture::VectorFeatures from pluggable sources (vectorSources()): the
// features computed from the chart's own data, and the chart written as a metafile and read
// back through the player, measured against the file's own (rounded) centres and against the
// data it was drawn from.
//
// Drawn-chart rows write charts of every marker shape (support/VectorSnapCharts) with Qt's own
// SVG and PDF writers, and as an enhanced metafile (support/DrawnChartEmf), and load them as
// documents, so their features are what the recording paint device noted under Qt SVG and
// Poppler, or what the metafile player noted; they are measured against the data drawn. The
// axis-end rows snap with snapVectorAxisEnd near the corner and the ticks of the drawn frame.
#include "picture/RasterAxisSnap.h"
#include "picture/RasterSnap.h"
#include "picture/VectorAxisSnap.h"
#include "picture/VectorSnap.h"
#include "picture/emf/EmfDocument.h"
#include "picture/wmf/WmfRender.h"
#include "render/PdfPages.h"
#include "render/RecordingPaintDevice.h"
#include "render/SvgDrawing.h"
#include "support/DrawnChartEmf.h"
#include "support/SnapChartMetafile.h"
#include "support/SnapCharts.h"
#include "support/VectorSnapCharts.h"

#include <QGuiApplication>
#include <QPainter>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <poppler-qt6.h>
#include <random>
#include <string>
#include <utility>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kCharts = 12;          // charts per row
constexpr int kSnapsPerTruth = 4;    // snap positions around each marker or line point
constexpr double kMaxStartOff = 3.0; // pixels between the truth and where a snap starts
// A snap farther than this from the truth found something else (or nothing): a miss.
constexpr double kMissPixels = 1.5;

struct Degradation {
    const char *name;
    double noiseSigma;
    int jpegQuality;
};

const Degradation kDegradations[] = {
    {"clean", 0, 0},
    {"noise sigma 3", 3, 0},
    {"noise sigma 8", 8, 0},
    {"JPEG quality 90", 0, 90},
    {"JPEG quality 75", 0, 75},
    {"JPEG quality 50", 0, 50},
};

struct ShapeName {
    bench::MarkerShape shape;
    const char *name;
};
const ShapeName kShapes[] = {{bench::MarkerShape::Square, "square markers"},
                             {bench::MarkerShape::Circle, "circle markers"},
                             {bench::MarkerShape::Cross, "cross markers"}};
const ShapeName kOpenShapes[] = {{bench::MarkerShape::OpenCircle, "open circle markers"},
                                 {bench::MarkerShape::OpenSquare, "open square markers"},
                                 {bench::MarkerShape::OpenTriangle, "open triangle markers"},
                                 {bench::MarkerShape::OpenDiamond, "open diamond markers"}};

// What a vector row snaps on, and the true marker centres it is measured against.
struct VectorChart {
    picture::VectorFeatures features;
    std::vector<QPointF> truths;
};
struct VectorSource {
    std::string name;
    std::function<VectorChart(const bench::MarkerChart &)> make;
    const ShapeName *shape = nullptr; // null: the three shapes in turn
};

// Logical units per picture pixel of the written metafiles: 480 x 360 pixels stay within the
// format's 16-bit coordinates.
constexpr int kMetafileUnitsPerPixel = 64;

// The chart as a metafile, through the player; a refused file gives no features, so every snap
// of the row misses.
VectorChart fromMetafile(const bench::MarkerChart &chart, bool againstTheFile) {
    const bench::ChartMetafile file = bench::writeChartMetafile(chart, kMetafileUnitsPerPixel);
    const picture::PictureDocumentPtr document = picture::wmf::loadWmfDocument(file.bytes);
    if (!document) {
        return {{}, chart.markers};
    }
    return {document->vectorFeatures(), againstTheFile ? file.fileCentres : chart.markers};
}

std::vector<VectorSource> vectorSources() {
    std::vector<VectorSource> sources{
        {"vector: features computed from the chart data", [](const bench::MarkerChart &chart) {
             return VectorChart{bench::featuresFromChartData(chart), chart.markers};
         }}};
    for (const ShapeName &shape : kShapes) {
        sources.push_back(
            {std::string("metafile (1/64 px units), ") + shape.name +
                 ", against the centres the file holds",
             [](const bench::MarkerChart &chart) { return fromMetafile(chart, true); }, &shape});
    }
    sources.push_back({"metafile (1/64 px units), all shapes, against the data it was drawn from",
                       [](const bench::MarkerChart &chart) { return fromMetafile(chart, false); }});
    return sources;
}

// One snap of a row: where it starts, and how its error is measured.
struct SnapCase {
    std::size_t picture = 0; // index into the row's pictures or features
    QPointF from;            // picture pixels
    QPointF truth;           // the marker centre, or a point of the line's centre line
    QPointF lineNormal;      // unit normal of the line; zero for a marker
};

struct Row {
    std::string name;
    bool isLine = false;
    bool axisEnds = false; // snapped as a calibration snaps
    double markerHalf = 0; // hard cases: a snap farther than this left the marker
    std::vector<QImage> pictures;
    std::vector<picture::VectorFeatures> features; // vector rows only
    std::vector<SnapCase> cases;
};

QPointF offAround(std::mt19937 &rng, QPointF truth) {
    const double r = std::uniform_real_distribution<double>(0, kMaxStartOff)(rng);
    const double a = std::uniform_real_distribution<double>(0, 2 * kPi)(rng);
    return truth + r * QPointF(std::cos(a), std::sin(a));
}

Row markerRow(const ShapeName &shape, const Degradation &degradation, std::uint32_t seed) {
    Row row;
    row.name = std::string(shape.name) + ", " + degradation.name;
    std::mt19937 rng(seed);
    for (int k = 0; k < kCharts; ++k) {
        const bench::MarkerChart chart = bench::makeMarkerChart(shape.shape, seed + k);
        row.pictures.push_back(bench::degrade(chart.image, degradation.noiseSigma,
                                              degradation.jpegQuality, seed + 1000 + k));
        for (const QPointF &truth : chart.markers) {
            for (int n = 0; n < kSnapsPerTruth; ++n) {
                row.cases.push_back({row.pictures.size() - 1, offAround(rng, truth), truth, {}});
            }
        }
    }
    return row;
}

Row lineRow(const Degradation &degradation, std::uint32_t seed) {
    Row row;
    row.name = std::string("lines alone, 1-3 px, ") + degradation.name;
    row.isLine = true;
    std::mt19937 rng(seed);
    for (int k = 0; k < kCharts; ++k) {
        const bench::LineChart chart = bench::makeLineChart(seed + k);
        row.pictures.push_back(bench::degrade(chart.image, degradation.noiseSigma,
                                              degradation.jpegQuality, seed + 1000 + k));
        for (std::size_t l = 0; l < chart.lines.size(); ++l) {
            const bench::LineChart::Line &line = chart.lines[l];
            const QPointF d =
                (line.b - line.a) / std::hypot(line.b.x() - line.a.x(), line.b.y() - line.a.y());
            const QPointF normal(-d.y(), d.x());
            int found = 0;
            for (int attempt = 0; attempt < 200 && found < 2 * kSnapsPerTruth; ++attempt) {
                const double t = std::uniform_real_distribution<double>(0, 1)(rng);
                const QPointF truth = line.a + t * (line.b - line.a);
                // Inside the picture, away from its edges and from the other lines.
                if (truth.x() < 20 || truth.y() < 20 || truth.x() > 460 || truth.y() > 340) {
                    continue;
                }
                bool clear = true;
                for (std::size_t o = 0; o < chart.lines.size(); ++o) {
                    const bench::LineChart::Line &other = chart.lines[o];
                    const QPointF od = (other.b - other.a) / std::hypot(other.b.x() - other.a.x(),
                                                                        other.b.y() - other.a.y());
                    const QPointF rel = truth - other.a;
                    if (o != l && std::abs(rel.x() * od.y() - rel.y() * od.x()) < 20) {
                        clear = false;
                    }
                }
                if (!clear) {
                    continue;
                }
                const double across =
                    std::uniform_real_distribution<double>(-kMaxStartOff, kMaxStartOff)(rng);
                row.cases.push_back(
                    {row.pictures.size() - 1, truth + across * normal, truth, normal});
                ++found;
            }
        }
    }
    return row;
}

struct HardName {
    bench::HardCase hard;
    const char *name;
};
const HardName kHardCases[] = {
    {bench::HardCase::WallEdge, "hard: marks on a white / grey plot wall edge"},
    {bench::HardCase::TouchingLabel, "hard: squares touching an axis label"},
    {bench::HardCase::LineThroughSide, "hard: circles, a 2-3 px line leaving through one side"},
    {bench::HardCase::ThinCross, "hard: thin-stroke X marks on a thin line"},
    {bench::HardCase::ThinPlus, "hard: thin-stroke plus marks on a thin line"},
};
const HardName kLoneTriangles[] = {
    {bench::HardCase::LoneTriangle, "lone filled triangles, up and down, 5-11 px"},
    {bench::HardCase::LoneOpenTriangle, "lone open triangles, up and down, 5-11 px"},
};
const Degradation kHardDegradations[] = {{"clean", 0, 0}, {"JPEG quality 75", 0, 75}};

Row hardRow(const HardName &hard, const Degradation &degradation, std::uint32_t seed) {
    Row row;
    row.name = std::string(hard.name) + ", " + degradation.name;
    std::mt19937 rng(seed);
    for (int k = 0; k < kCharts; ++k) {
        const bench::MarkerChart chart = bench::makeHardChart(hard.hard, seed + k);
        row.markerHalf = row.markerHalf == 0 ? chart.markerSize / 2
                                             : std::min(row.markerHalf, chart.markerSize / 2);
        row.pictures.push_back(bench::degrade(chart.image, degradation.noiseSigma,
                                              degradation.jpegQuality, seed + 1000 + k));
        for (const QPointF &truth : chart.markers) {
            for (int n = 0; n < kSnapsPerTruth; ++n) {
                row.cases.push_back({row.pictures.size() - 1, offAround(rng, truth), truth, {}});
            }
        }
    }
    return row;
}

Row axisRow(bool ticksInside, const Degradation &degradation, std::uint32_t seed) {
    Row row;
    row.name = std::string("axis ends: framed chart corners, ticks ") +
               (ticksInside ? "inside" : "outside") + ", labels at the corner, " + degradation.name;
    row.axisEnds = true;
    std::mt19937 rng(seed);
    for (int k = 0; k < kCharts; ++k) {
        const bench::FramedChart chart = bench::makeFramedChart(seed + k, ticksInside);
        row.pictures.push_back(bench::degrade(chart.image, degradation.noiseSigma,
                                              degradation.jpegQuality, seed + 1000 + k));
        for (const QPointF &truth : chart.corners) {
            for (int n = 0; n < kSnapsPerTruth; ++n) {
                row.cases.push_back({row.pictures.size() - 1, offAround(rng, truth), truth, {}});
            }
        }
    }
    return row;
}

Row vectorRow(const VectorSource &source, std::uint32_t seed) {
    Row row;
    row.name = source.name;
    std::mt19937 rng(seed);
    for (int k = 0; k < kCharts; ++k) {
        const ShapeName &shape = source.shape ? *source.shape : kShapes[k % 3];
        const bench::MarkerChart chart = bench::makeMarkerChart(shape.shape, seed + k);
        VectorChart made = source.make(chart);
        row.features.push_back(std::move(made.features));
        for (const QPointF &truth : made.truths) {
            for (int n = 0; n < kSnapsPerTruth; ++n) {
                row.cases.push_back({row.features.size() - 1, offAround(rng, truth), truth, {}});
            }
        }
    }
    return row;
}

enum class VectorFile { Svg, Pdf, Emf };

const char *fileName(VectorFile kind) {
    switch (kind) {
    case VectorFile::Svg:
        return "SVG (Qt's SVG writer)";
    case VectorFile::Pdf:
        return "PDF (Qt's PDF writer)";
    case VectorFile::Emf:
        return "EMF (1/2000 px units)";
    }
    return "";
}

// The chart written as a file of the kind and loaded as a document; null when it is refused.
picture::PictureDocumentPtr loadDrawn(VectorFile kind, const bench::DrawnChart &chart) {
    if (kind == VectorFile::Svg) {
        return render::loadSvgDocument(bench::writeChartSvg(chart));
    }
    if (kind == VectorFile::Emf) {
        return picture::emf::loadEmfDocument(bench::writeChartEmf(chart));
    }
    const std::optional<render::PdfPages> file =
        render::PdfPages::open(bench::writeChartPdf(chart));
    return file ? file->page(0) : nullptr;
}

struct DrawnShapeName {
    bench::DrawnMarker marker;
    const char *name;
};
const DrawnShapeName kDrawnShapes[] = {
    {bench::DrawnMarker::Square, "squares"},          {bench::DrawnMarker::Circle, "circles"},
    {bench::DrawnMarker::Diamond, "diamonds"},        {bench::DrawnMarker::Triangle, "triangles"},
    {bench::DrawnMarker::FilledStar, "filled stars"}, {bench::DrawnMarker::Plus, "plus strokes"},
    {bench::DrawnMarker::Cross, "X strokes"},         {bench::DrawnMarker::Star, "star strokes"}};

// What a drawn row measures: the markers, the series' vertices of a chart without markers, or
// the frame's corner and tick crossings.
enum class DrawnTruth { Markers, Vertices, AxisEnds };

Row drawnRow(VectorFile kind, const std::string &what, bench::DrawnMarker marker, bool strips,
             DrawnTruth truth, std::uint32_t seed) {
    Row row;
    row.name = std::string(fileName(kind)) + ", " + what;
    row.axisEnds = truth == DrawnTruth::AxisEnds;
    std::mt19937 rng(seed);
    for (int k = 0; k < kCharts; ++k) {
        const bench::DrawnMarker shape =
            marker == bench::DrawnMarker::None && truth == DrawnTruth::AxisEnds
                ? kDrawnShapes[k % std::size(kDrawnShapes)].marker
                : marker;
        const bench::DrawnChart chart = bench::makeDrawnChart(shape, strips, seed + k);
        const picture::PictureDocumentPtr document = loadDrawn(kind, chart);
        row.features.push_back(document ? document->vectorFeatures() : picture::VectorFeatures{});
        std::vector<QPointF> truths;
        if (truth == DrawnTruth::AxisEnds) {
            truths.push_back(chart.plot.bottomLeft());
            for (std::size_t i = 1; i < chart.xTicks.size(); ++i) {
                truths.emplace_back(chart.xTicks[i], chart.plot.bottom());
            }
            for (std::size_t i = 1; i < chart.yTicks.size(); ++i) {
                truths.emplace_back(chart.plot.left(), chart.yTicks[i]);
            }
        } else if (truth == DrawnTruth::Vertices) {
            truths.assign(chart.points.begin() + 1, chart.points.end() - 1);
        } else {
            truths = chart.points;
        }
        for (const QPointF &t : truths) {
            for (int n = 0; n < kSnapsPerTruth; ++n) {
                row.cases.push_back({row.features.size() - 1, offAround(rng, t), t, {}});
            }
        }
    }
    return row;
}

void addDrawnRows(std::vector<Row> &made, std::uint32_t &seed,
                  std::initializer_list<VectorFile> kinds) {
    for (const VectorFile kind : kinds) {
        for (const DrawnShapeName &shape : kDrawnShapes) {
            made.push_back(drawnRow(kind, std::string(shape.name) + " on a stroked series",
                                    shape.marker, false, DrawnTruth::Markers, seed += 100));
            made.push_back(drawnRow(
                kind, std::string(shape.name) + ", series as filled strips through the markers",
                shape.marker, true, DrawnTruth::Markers, seed += 100));
        }
        made.push_back(drawnRow(kind, "line vertices, no markers", bench::DrawnMarker::None, false,
                                DrawnTruth::Vertices, seed += 100));
        made.push_back(drawnRow(kind, "axis ends: corner and ticks of the frame (calibrating)",
                                bench::DrawnMarker::None, false, DrawnTruth::AxisEnds,
                                seed += 100));
    }
}

std::vector<Row> &rows() {
    static std::vector<Row> all = [] {
        std::vector<Row> made;
        std::uint32_t seed = 20261220;
        for (const ShapeName &shape : kShapes) {
            for (const Degradation &degradation : kDegradations) {
                made.push_back(markerRow(shape, degradation, seed += 100));
            }
        }
        for (const Degradation &degradation : kDegradations) {
            made.push_back(lineRow(degradation, seed += 100));
        }
        for (const VectorSource &source : vectorSources()) {
            made.push_back(vectorRow(source, seed += 100));
        }
        addDrawnRows(made, seed, {VectorFile::Svg, VectorFile::Pdf});
        for (const HardName &hard : kHardCases) {
            for (const Degradation &degradation : kHardDegradations) {
                made.push_back(hardRow(hard, degradation, seed += 100));
            }
        }
        for (const bool inside : {false, true}) {
            for (const Degradation &degradation : kHardDegradations) {
                made.push_back(axisRow(inside, degradation, seed += 100));
            }
        }
        // Last, so the rows before keep the charts they had.
        addDrawnRows(made, seed, {VectorFile::Emf});
        for (const ShapeName &shape : kOpenShapes) {
            for (const Degradation &degradation : kHardDegradations) {
                made.push_back(markerRow(shape, degradation, seed += 100));
            }
        }
        for (const HardName &hard : kLoneTriangles) {
            for (const Degradation &degradation : kHardDegradations) {
                made.push_back(hardRow(hard, degradation, seed += 100));
            }
        }
        return made;
    }();
    return all;
}

// The snapped position in picture pixels, or nothing.
std::optional<QPointF> snapOnce(const Row &row, const SnapCase &c) {
    const QPointF fromTwips = c.from * 15.0;
    if (!row.features.empty()) {
        const std::optional<QPointF> snapped =
            row.axisEnds ? picture::snapVectorAxisEnd(row.features[c.picture], fromTwips,
                                                      picture::kSnapRadiusPixels)
                         : picture::snapVector(row.features[c.picture], fromTwips,
                                               picture::kSnapRadiusPixels);
        return snapped ? std::optional<QPointF>(*snapped / 15.0) : std::nullopt;
    }
    if (row.axisEnds) {
        const std::optional<QPointF> end = picture::snapRasterAxisEnd(
            row.pictures[c.picture], fromTwips, picture::kSnapRadiusPixels);
        return end ? std::optional<QPointF>(*end / 15.0) : std::nullopt;
    }
    const std::optional<picture::RasterSnap> snapped =
        picture::snapRaster(row.pictures[c.picture], fromTwips);
    return snapped ? std::optional<QPointF>(snapped->positionTwips / 15.0) : std::nullopt;
}

struct Precision {
    double worst = 0;
    double median = 0;
    double ninetieth = 0; // percentile
    int misses = 0;
    int snaps = 0;
    int outside = 0; // hard cases: snaps that left the marker they started in, or found nothing
};

// Errors of the snaps that found their target; misses are counted apart. For a line only the
// error across it counts: along it the position is kept by design.
Precision measure(const Row &row) {
    Precision p;
    std::vector<double> errors;
    for (const SnapCase &c : row.cases) {
        ++p.snaps;
        const std::optional<QPointF> got = snapOnce(row, c);
        if (!got) {
            ++p.misses;
            p.outside += row.markerHalf > 0;
            continue;
        }
        const QPointF off = *got - c.truth;
        const double error = row.isLine ? std::abs(QPointF::dotProduct(off, c.lineNormal))
                                        : std::hypot(off.x(), off.y());
        if (row.markerHalf > 0 && error > row.markerHalf) {
            ++p.outside;
        }
        if (error > kMissPixels) {
            ++p.misses;
            continue;
        }
        errors.push_back(error);
    }
    if (!errors.empty()) {
        std::sort(errors.begin(), errors.end());
        p.worst = errors.back();
        p.median = errors[errors.size() / 2];
        p.ninetieth = errors[errors.size() * 9 / 10];
    }
    return p;
}

void printPrecisionTable() {
    std::printf(
        "| Snap precision | snaps | worst px | 90th percentile px | median px | missed |\n");
    std::printf("|---|---|---|---|---|---|\n");
    for (const Row &row : rows()) {
        const Precision p = measure(row);
        std::printf("| %s | %d | %.4f | %.4f | %.4f | %d |\n", row.name.c_str(), p.snaps, p.worst,
                    p.ninetieth, p.median, p.misses);
    }
    std::printf("\n| Hard case | snaps | outside the marker (or nothing found) |\n|---|---|---|\n");
    for (const Row &row : rows()) {
        if (row.markerHalf > 0) {
            const Precision p = measure(row);
            std::printf("| %s | %d | %d |\n", row.name.c_str(), p.snaps, p.outside);
        }
    }
    std::fflush(stdout);
}

void snapTiming(benchmark::State &state, std::size_t index) {
    const Row &row = rows()[index];
    std::size_t i = 0;
    for (auto _ : state) {
        const std::optional<QPointF> got = snapOnce(row, row.cases[i % row.cases.size()]);
        benchmark::DoNotOptimize(got);
        ++i;
    }
}

// Recording what a one-page PDF chart draws, through Poppler's QPainter back-end, as a page
// document does once at load; the page's raster render beside it for scale.
void recordPdfChart(benchmark::State &state, bool record) {
    const QByteArray bytes =
        bench::writeChartPdf(bench::makeDrawnChart(bench::DrawnMarker::Circle, false, 7));
    const std::unique_ptr<Poppler::Document> document = Poppler::Document::loadFromData(bytes);
    const std::unique_ptr<Poppler::Page> page = document ? document->page(0) : nullptr;
    if (!page) {
        state.SkipWithError("the PDF chart did not open");
        return;
    }
    document->setRenderBackend(record ? Poppler::Document::QPainterBackend
                                      : Poppler::Document::SplashBackend);
    std::size_t shapes = 0;
    for (auto _ : state) {
        if (record) {
            const picture::VectorFeatures features =
                render::recordDrawing(bench::kDrawnChartSize, [&page](QPainter &painter) {
                    page->renderToPainter(&painter, 96, 96);
                });
            shapes = features.shapes.size();
            benchmark::DoNotOptimize(features.vertices.data());
        } else {
            const QImage image = page->renderToImage(96, 96);
            benchmark::DoNotOptimize(image.constBits());
        }
    }
    state.counters["shapes"] = double(shapes);
}

} // namespace

int main(int argc, char **argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    printPrecisionTable();
    for (std::size_t index = 0; index < rows().size(); ++index) {
        benchmark::RegisterBenchmark(("BM_Snap/" + rows()[index].name).c_str(), snapTiming, index)
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::RegisterBenchmark("BM_RecordPdfChartFeatures", recordPdfChart, true)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_RenderPdfChartAt100", recordPdfChart, false)
        ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

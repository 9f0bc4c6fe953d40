// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/raster_snap/RasterSnapStages.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace picture::raster_snap {

namespace {

constexpr double kSqrt2 = 1.41421356237309504880;
constexpr double kSqrt5 = 2.23606797749978969641;

// The share of a one-pixel box centred at distance a from a band's middle that the band of
// half width w covers, measured across the band.
double bandCover(double a, double w) {
    const double low = std::max(a - 0.5, -w);
    const double high = std::min(a + 0.5, w);
    return std::clamp(high - low, 0.0, 1.0);
}

// Coverage from a signed distance to an outline (negative inside): a one-pixel ramp.
double rampCover(double signedDistance) {
    return std::clamp(0.5 - signedDistance, 0.0, 1.0);
}

// One pixel of the picture near the mark, as the fit sees it.
struct FitPixel {
    Vec centre;
    float luma = 0;
    float background = 0;
    bool nearLine = false; // on or next to a thin stroke
    int column = 0;        // place in the square the pixels are taken from
    int row = 0;
};

// The pixels and which of them touch, shared by the fits of every shape.
struct FitPixels {
    std::vector<FitPixel> pixels;
    std::vector<std::vector<std::size_t>> neighbours;
};

// The mark's own level and how each pixel departs from the drawn model.
struct Evaluation {
    double level = 0;
    std::vector<double> cover;
    std::vector<double> residual; // picture minus model
};

class Fitter {
public:
    explicit Fitter(std::shared_ptr<const FitPixels> data)
        : m_data(std::move(data)), m_pixels(m_data->pixels), m_neighbours(m_data->neighbours),
          m_used(m_pixels.size(), 1) {}
    Fitter(const Fitter &other)
        : m_data(other.m_data), m_pixels(m_data->pixels), m_neighbours(m_data->neighbours),
          m_used(other.m_used) {}
    Fitter &operator=(const Fitter &) = delete;

    std::size_t size() const { return m_pixels.size(); }
    bool used(std::size_t n) const { return m_used[n] != 0; }

    // The model's pixels with the mark's level that fits the used pixels best (least squares:
    // each pixel is background + cover * (level - background)).
    Evaluation evaluate(const MarkModel &model) const {
        Evaluation e;
        evaluate(model, e);
        return e;
    }
    void evaluate(const MarkModel &model, Evaluation &e) const {
        e.cover.resize(m_pixels.size());
        e.residual.resize(m_pixels.size());
        double num = 0;
        double den = 0;
        for (std::size_t n = 0; n < m_pixels.size(); ++n) {
            const FitPixel &p = m_pixels[n];
            const double c = markCoverage(model, p.centre);
            e.cover[n] = c;
            if (m_used[n]) {
                num += c * (p.luma - p.background * (1 - c));
                den += c * c;
            }
        }
        e.level = den > 0 ? num / den : 0;
        for (std::size_t n = 0; n < m_pixels.size(); ++n) {
            const FitPixel &p = m_pixels[n];
            e.residual[n] = p.luma - p.background - e.cover[n] * (e.level - p.background);
        }
    }

    // The truncated cost of the model against every pixel, over the mark's contrast squared and
    // the pixels' number: ink beyond the model (something else drawn there) costs at most the
    // truncation; missing ink always counts in full.
    double misfit(const Evaluation &e) const {
        double cost = 0;
        double contrast2 = 0;
        for (std::size_t n = 0; n < m_pixels.size(); ++n) {
            const double c = e.level - m_pixels[n].background;
            contrast2 += c * c;
            cost += isExtra(e, n) ? kExtraInkShare * kExtraInkShare * c * c
                                  : e.residual[n] * e.residual[n];
        }
        return contrast2 > 0 ? cost / contrast2 : 1e300;
    }

    // Leaves out the pixels where something other than the mark is drawn: more ink than the
    // model by a good share of the mark's contrast, and the anti-aliased fringe of that ink and
    // of the thin strokes nearby, where it adds even a little.
    void takeUsed(const Evaluation &e) {
        std::vector<char> strong(m_pixels.size(), 0);
        // Only outside the model's outline: on it, more ink than the model means a model
        // still too small, which must be free to grow.
        for (std::size_t n = 0; n < m_pixels.size(); ++n) {
            strong[n] = isExtra(e, n) && e.cover[n] <= 0;
        }
        for (std::size_t n = 0; n < m_pixels.size(); ++n) {
            bool fringe = false;
            if (!strong[n] && extra(e, n) > kFringeShare * contrast(e, n)) {
                fringe = m_pixels[n].nearLine;
                for (const std::size_t m : m_neighbours[n]) {
                    fringe = fringe || strong[m];
                }
            }
            m_used[n] = !strong[n] && !fringe;
        }
    }

    // The sum of the used pixels' squared residuals.
    double cost(const Evaluation &e) const {
        double sum = 0;
        for (std::size_t n = 0; n < m_pixels.size(); ++n) {
            if (m_used[n]) {
                sum += e.residual[n] * e.residual[n];
            }
        }
        return sum;
    }

    // How firmly the used pixels hold the centre in x and y: the squared change of the model
    // for a unit move, over the contrast squared (about the number of edge pixels across).
    std::array<double, 2> support(const MarkModel &model, const Evaluation &e) const {
        std::array<double, 2> out{};
        const double step = 0.02;
        for (int axis = 0; axis < 2; ++axis) {
            MarkModel moved = model;
            (axis == 0 ? moved.centre.x : moved.centre.y) += step;
            double sum = 0;
            double contrast2 = 0;
            int used = 0;
            for (std::size_t n = 0; n < m_pixels.size(); ++n) {
                if (!m_used[n]) {
                    continue;
                }
                const double c = e.level - m_pixels[n].background;
                const double d = (markCoverage(moved, m_pixels[n].centre) - e.cover[n]) / step * c;
                sum += d * d;
                contrast2 += c * c;
                ++used;
            }
            out[std::size_t(axis)] = used > 0 ? sum / (contrast2 / used) : 0;
        }
        return out;
    }

private:
    double contrast(const Evaluation &e, std::size_t n) const {
        return std::abs(e.level - m_pixels[n].background);
    }
    // The ink the pixel has beyond the model's.
    double extra(const Evaluation &e, std::size_t n) const {
        return e.level >= m_pixels[n].background ? e.residual[n] : -e.residual[n];
    }
    bool isExtra(const Evaluation &e, std::size_t n) const {
        return extra(e, n) > kExtraInkShare * contrast(e, n);
    }

    std::shared_ptr<const FitPixels> m_data;
    const std::vector<FitPixel> &m_pixels;
    const std::vector<std::vector<std::size_t>> &m_neighbours;
    std::vector<char> m_used;
};

// The model's free parameters: the centre, the size and, for arms, their width.
int parameterCount(const MarkModel &m) {
    return m.open || m.shape == MarkShape::Plus || m.shape == MarkShape::Cross ? 4 : 3;
}

double &parameter(MarkModel &m, int k) {
    switch (k) {
    case 0:
        return m.centre.x;
    case 1:
        return m.centre.y;
    case 2:
        return m.half;
    default:
        return m.stroke;
    }
}

// Gaussian elimination with partial pivoting on an n x (n + 1) system; false when singular.
bool solve(std::array<std::array<double, 5>, 4> &m, int n, std::array<double, 4> &x) {
    for (int c = 0; c < n; ++c) {
        int pivot = c;
        for (int r = c + 1; r < n; ++r) {
            if (std::abs(m[std::size_t(r)][std::size_t(c)]) >
                std::abs(m[std::size_t(pivot)][std::size_t(c)])) {
                pivot = r;
            }
        }
        if (std::abs(m[std::size_t(pivot)][std::size_t(c)]) < 1e-12) {
            return false;
        }
        std::swap(m[std::size_t(c)], m[std::size_t(pivot)]);
        for (int r = c + 1; r < n; ++r) {
            const double f = m[std::size_t(r)][std::size_t(c)] / m[std::size_t(c)][std::size_t(c)];
            for (int k = c; k <= n; ++k) {
                m[std::size_t(r)][std::size_t(k)] -= f * m[std::size_t(c)][std::size_t(k)];
            }
        }
    }
    for (int r = n - 1; r >= 0; --r) {
        double v = m[std::size_t(r)][std::size_t(n)];
        for (int k = r + 1; k < n; ++k) {
            v -= m[std::size_t(r)][std::size_t(k)] * x[std::size_t(k)];
        }
        x[std::size_t(r)] = v / m[std::size_t(r)][std::size_t(r)];
    }
    return true;
}

// Levenberg-Marquardt on the used pixels, with a numeric Jacobian (the mark's level solved
// anew for every trial, so it is not a parameter of its own).
MarkModel refine(const Fitter &fitter, MarkModel model, int iterations) {
    const int count = parameterCount(model);
    Evaluation current = fitter.evaluate(model);
    double cost = fitter.cost(current);
    double lambda = 1e-3;
    constexpr double step = 0.01;
    std::array<std::vector<double>, 4> columns;
    Evaluation e;
    for (int iteration = 0; iteration < iterations; ++iteration) {
        for (int k = 0; k < count; ++k) {
            MarkModel moved = model;
            parameter(moved, k) += step;
            fitter.evaluate(moved, e);
            columns[std::size_t(k)].resize(fitter.size());
            for (std::size_t n = 0; n < fitter.size(); ++n) {
                columns[std::size_t(k)][n] = (e.residual[n] - current.residual[n]) / step;
            }
        }
        std::array<std::array<double, 4>, 4> normal{};
        std::array<double, 4> gradient{};
        for (std::size_t n = 0; n < fitter.size(); ++n) {
            if (!fitter.used(n)) {
                continue;
            }
            for (int a = 0; a < count; ++a) {
                const double ja = columns[std::size_t(a)][n];
                gradient[std::size_t(a)] += ja * current.residual[n];
                for (int b = 0; b < count; ++b) {
                    normal[std::size_t(a)][std::size_t(b)] += ja * columns[std::size_t(b)][n];
                }
            }
        }
        bool improved = false;
        for (int attempt = 0; attempt < 4 && !improved; ++attempt) {
            std::array<std::array<double, 5>, 4> system{};
            for (int a = 0; a < count; ++a) {
                for (int b = 0; b < count; ++b) {
                    system[std::size_t(a)][std::size_t(b)] = normal[std::size_t(a)][std::size_t(b)];
                }
                system[std::size_t(a)][std::size_t(a)] *= 1 + lambda;
                system[std::size_t(a)][std::size_t(a)] += 1e-9;
                system[std::size_t(a)][std::size_t(count)] = -gradient[std::size_t(a)];
            }
            std::array<double, 4> delta{};
            if (!solve(system, count, delta)) {
                break;
            }
            MarkModel next = model;
            for (int k = 0; k < count; ++k) {
                parameter(next, k) += std::clamp(delta[std::size_t(k)], -1.0, 1.0);
            }
            next.half = std::max(next.half, 0.5);
            next.stroke = std::max(next.stroke, 0.3);
            fitter.evaluate(next, e);
            const double c = fitter.cost(e);
            if (c < cost) {
                improved = true;
                const double moved =
                    std::hypot(next.centre.x - model.centre.x, next.centre.y - model.centre.y);
                model = next;
                std::swap(current, e);
                cost = c;
                lambda = std::max(lambda / 3, 1e-6);
                if (moved < 5e-4) {
                    return model;
                }
            } else {
                lambda *= 8;
            }
        }
        if (!improved) {
            break;
        }
    }
    return model;
}

// The sizes a shape of this much ink would have.
MarkModel firstGuess(MarkShape shape, Vec centre, double area, double extent) {
    MarkModel m;
    m.shape = shape;
    m.centre = centre;
    const double a = std::max(area, 4.0);
    switch (shape) {
    case MarkShape::Square:
        m.half = std::sqrt(a) / 2;
        break;
    case MarkShape::Circle:
        m.half = std::sqrt(a / 3.14159265358979323846);
        break;
    case MarkShape::Diamond:
    case MarkShape::TriangleUp:
    case MarkShape::TriangleDown:
        m.half = std::sqrt(a / 2);
        break;
    case MarkShape::Plus:
    case MarkShape::Cross:
        m.half = std::max(1.5, extent + 0.5);
        m.stroke = std::clamp(a / (8 * m.half), 0.4, m.half / 2);
        break;
    }
    return m;
}

// An outline of the shape through the mark's farthest ink, as plotting programs draw
// unfilled markers (a pixel or so wide).
MarkModel openGuess(MarkShape shape, Vec centre, double extent) {
    MarkModel m;
    m.shape = shape;
    m.centre = centre;
    m.open = true;
    m.half = std::max(1.5, extent - 0.25);
    m.stroke = 0.6;
    return m;
}

// The pixels within reach of start that a fit compares with the model, each over its own
// background: the window's, with the gridlines and axes running straight through added.
std::shared_ptr<FitPixels> fitPixels(const InkWindow &ink, const StrokeMap &strokes, Vec start,
                                     double reach) {
    const int ci = int(std::floor(start.x)) - ink.left();
    const int cj = int(std::floor(start.y)) - ink.top();
    const int span = int(std::ceil(reach));
    // A gridline or axis along a row or column goes on at the same level on both sides well
    // past the mark; under the mark it is part of the background the mark is drawn over.
    const auto straightLevel = [&](int i, int j, bool row) {
        double level = 1e300;
        int sign = 0;
        for (const int t : {-span - 4, -span - 2, span + 2, span + 4}) {
            const int x = row ? ci + t : i;
            const int y = row ? j : cj + t;
            if (x < 0 || y < 0 || x >= ink.width() || y >= ink.height()) {
                return 0.0;
            }
            const double d = ink.luma(x, y) - ink.backgroundLuma(x, y);
            const int s = d > 0 ? 1 : -1;
            if (sign != 0 && s != sign) {
                return 0.0;
            }
            sign = s;
            level = std::min(level, std::abs(d));
        }
        return level >= kStraightLineLevel ? sign * level : 0.0;
    };
    std::vector<double> rowLevel(std::size_t(2 * span + 1));
    std::vector<double> columnLevel(rowLevel.size());
    for (int k = -span; k <= span; ++k) {
        rowLevel[std::size_t(k + span)] = straightLevel(0, cj + k, true);
        columnLevel[std::size_t(k + span)] = straightLevel(ci + k, 0, false);
    }
    auto data = std::make_shared<FitPixels>();
    std::vector<FitPixel> &pixels = data->pixels;
    const int side = 2 * span + 1;
    std::vector<int> placed(std::size_t(side) * std::size_t(side), -1);
    for (int j = cj - span; j <= cj + span; ++j) {
        for (int i = ci - span; i <= ci + span; ++i) {
            if (i < 0 || j < 0 || i >= ink.width() || j >= ink.height()) {
                continue;
            }
            const Vec c = ink.centreOf(i, j);
            if (distanceSquared(c, start) > reach * reach) {
                continue;
            }
            bool nearLine = false;
            for (int dj = -1; dj <= 1 && !nearLine; ++dj) {
                for (int di = -1; di <= 1 && !nearLine; ++di) {
                    const int x = i + di;
                    const int y = j + dj;
                    nearLine = x >= 0 && y >= 0 && x < ink.width() && y < ink.height() &&
                               strokes.isLine(x, y);
                }
            }
            const double background =
                std::clamp(ink.backgroundLuma(i, j) + rowLevel[std::size_t(j - cj + span)] +
                               columnLevel[std::size_t(i - ci + span)],
                           0.0, 255.0);
            placed[std::size_t(j - cj + span) * std::size_t(side) + std::size_t(i - ci + span)] =
                int(pixels.size());
            pixels.push_back(
                {c, ink.luma(i, j), float(background), nearLine, i - ci + span, j - cj + span});
        }
    }
    data->neighbours.resize(pixels.size());
    for (std::size_t n = 0; n < pixels.size(); ++n) {
        for (int dj = -1; dj <= 1; ++dj) {
            for (int di = -1; di <= 1; ++di) {
                const int x = pixels[n].column + di;
                const int y = pixels[n].row + dj;
                if ((di != 0 || dj != 0) && x >= 0 && y >= 0 && x < side && y < side) {
                    const int m = placed[std::size_t(y) * std::size_t(side) + std::size_t(x)];
                    if (m >= 0) {
                        data->neighbours[n].push_back(std::size_t(m));
                    }
                }
            }
        }
    }
    return data;
}

} // namespace

std::optional<MarkFit> fitMarkModel(const InkWindow &ink, const StrokeMap &strokes,
                                    const Pixels &part, double extent, float strength, Vec start,
                                    bool filled, std::optional<MarkShape> only) {
    std::shared_ptr<FitPixels> data = fitPixels(ink, strokes, start, std::min(extent + 3.5, 16.0));
    // The mark's area from its pixels' coverage, each against its own background: on two
    // backgrounds the same mark has two strengths of ink.
    std::pair<int, int> peak = part.front();
    for (const auto &p : part) {
        if (ink.at(p.first, p.second) > ink.at(peak.first, peak.second)) {
            peak = p;
        }
    }
    const double level = ink.luma(peak.first, peak.second);
    double area = 0;
    for (const auto &[i, j] : part) {
        const double contrast = level - ink.backgroundLuma(i, j);
        area += std::abs(contrast) > 1
                    ? std::clamp((ink.luma(i, j) - ink.backgroundLuma(i, j)) / contrast, 0.0, 1.0)
                    : std::min(1.0, double(ink.at(i, j)) / strength);
    }
    Fitter fitter(std::move(data));
    static constexpr MarkShape kFilled[] = {MarkShape::Square, MarkShape::Circle,
                                            MarkShape::Diamond, MarkShape::TriangleUp,
                                            MarkShape::TriangleDown};
    static constexpr MarkShape kThin[] = {MarkShape::Cross, MarkShape::Plus};
    std::optional<MarkFit> best;
    const auto shapes = only     ? std::vector<MarkShape>{*only}
                        : filled ? std::vector<MarkShape>(std::begin(kFilled), std::end(kFilled))
                                 : std::vector<MarkShape>(std::begin(kThin), std::end(kThin));
    for (const MarkShape shape : shapes) {
        // A shape that matches the pixels this closely leaves the others nothing to win.
        if (best && best->misfit <= kCloseMisfit) {
            break;
        }
        // Strokes joined to the mark make its ink more than its own: a smaller start too.
        for (const double share : {1.0, 0.6}) {
            if (share < 1 && best && best->misfit <= kModelMisfit / 2) {
                break;
            }
            Fitter own = fitter;
            MarkModel model = firstGuess(shape, start, share * area, share * extent);
            for (const int iterations : {4, 3}) {
                own.takeUsed(own.evaluate(model));
                model = refine(own, model, iterations);
            }
            const double misfit = own.misfit(own.evaluate(model));
            if (!best || misfit < best->misfit) {
                best = MarkFit{model, misfit, {}};
            }
        }
    }
    // A mark of thin strokes that is no plus or X may be an unfilled marker.
    static constexpr MarkShape kOpen[] = {MarkShape::Square, MarkShape::Circle, MarkShape::Diamond,
                                          MarkShape::TriangleUp};
    const auto outlines = only ? std::vector<MarkShape>{*only}
                               : std::vector<MarkShape>(std::begin(kOpen), std::end(kOpen));
    if (only || (!filled && (!best || best->misfit > kModelMisfit / 2))) {
        for (const MarkShape shape : outlines) {
            Fitter own = fitter;
            MarkModel model = openGuess(shape, start, extent);
            for (const int iterations : {4, 3}) {
                own.takeUsed(own.evaluate(model));
                model = refine(own, model, iterations);
            }
            // An outline as wide as the shape's inner circle leaves no hole: that is the
            // filled shape, whose centre the outline's model would put off towards a corner.
            if (only && model.stroke > 0.5 * model.half) {
                continue;
            }
            const double misfit = own.misfit(own.evaluate(model));
            if (!best || misfit < best->misfit) {
                best = MarkFit{model, misfit, {}};
            }
        }
    }
    if (!best) {
        return std::nullopt;
    }
    // The chosen shape, refined with its outline's own pixels.
    MarkModel model = best->model;
    for (int round = 0; round < 2; ++round) {
        fitter.takeUsed(fitter.evaluate(model));
        model = refine(fitter, model, 8);
    }
    const Evaluation e = fitter.evaluate(model);
    fitter.takeUsed(e);
    return MarkFit{model, fitter.misfit(e), fitter.support(model, e)};
}

MarkFit fitThinMark(const InkWindow &ink, const StrokeMap &strokes, const MarkModel &start) {
    Fitter fitter(fitPixels(ink, strokes, start.centre, std::min(start.half + 3.5, 16.0)));
    MarkModel model = start;
    for (int round = 0; round < 3; ++round) {
        fitter.takeUsed(fitter.evaluate(model));
        model = refine(fitter, model, 8);
    }
    const Evaluation e = fitter.evaluate(model);
    fitter.takeUsed(e);
    return MarkFit{model, fitter.misfit(e), fitter.support(model, e)};
}

std::optional<Vec> thinMarkCentre(const InkWindow &ink, const StrokeMap &strokes,
                                  const std::vector<MarkModel> &crossings, bool beside) {
    // Beside a filled mark, lines meeting at it can pass for arms: there the model must fit
    // closely, its arms thin.
    const double misfit = beside ? 0.75 * kModelMisfit : kModelMisfit;
    std::optional<MarkFit> best;
    for (const MarkModel &crossing : crossings) {
        if (distance(crossing.centre, crossings.front().centre) > kCrossingApart) {
            continue;
        }
        // Only a model that fits it makes it a mark (a label's strokes cross too).
        const MarkFit fit = fitThinMark(ink, strokes, crossing);
        if (fit.misfit <= misfit &&
            (!beside || 2 * fit.model.stroke <= kThinArmShare * fit.model.half) &&
            distance(fit.model.centre, crossing.centre) <= crossing.half &&
            std::min(fit.support[0], fit.support[1]) >= kModelSupport &&
            (!best || fit.misfit < best->misfit)) {
            best = fit;
        }
    }
    return best ? std::optional<Vec>(best->model.centre) : std::nullopt;
}

namespace {

// The share of the pixel a filled shape covers, its every side moved out by grow.
double filledCover(MarkShape shape, double dx, double dy, double half, double grow) {
    switch (shape) {
    case MarkShape::Square:
        return bandCover(dx, half + grow) * bandCover(dy, half + grow);
    case MarkShape::Circle:
        return rampCover(std::sqrt(dx * dx + dy * dy) - half - grow);
    case MarkShape::Diamond: {
        // Each side's share, multiplied: near a corner two sides cut the pixel.
        double c = 1;
        for (const double ex : {-1.0, 1.0}) {
            for (const double ey : {-1.0, 1.0}) {
                c *= rampCover((ex * dx + ey * dy - half) / kSqrt2 - grow);
            }
        }
        return c;
    }
    case MarkShape::TriangleUp:
    case MarkShape::TriangleDown: {
        // Apex up (or down), base at the other side of the bounding square the centre is in.
        const double y = shape == MarkShape::TriangleUp ? dy : -dy;
        return rampCover(y - half - grow) * rampCover((2 * dx - y - half) / kSqrt5 - grow) *
               rampCover((-2 * dx - y - half) / kSqrt5 - grow);
    }
    case MarkShape::Plus:
    case MarkShape::Cross:
        break;
    }
    return 0;
}

} // namespace

double markCoverage(const MarkModel &m, Vec p) {
    const double dx = p.x - m.centre.x;
    const double dy = p.y - m.centre.y;
    // Most pixels a fit looks at lie wholly outside the shape: its corners are at most
    // half * sqrt(2) from its centre (plus the outline's or arms' width), and the ramps across
    // its sides reach no more than a pixel and a half past them.
    const double reach = m.half * kSqrt2 + m.stroke + 1.5;
    if (dx * dx + dy * dy > reach * reach) {
        return 0;
    }
    switch (m.shape) {
    case MarkShape::Square:
    case MarkShape::Circle:
    case MarkShape::Diamond:
    case MarkShape::TriangleUp:
    case MarkShape::TriangleDown:
        // An outline: what the shape grown by half its width covers, less the hole.
        return m.open ? std::max(0.0, filledCover(m.shape, dx, dy, m.half, m.stroke) -
                                          filledCover(m.shape, dx, dy, m.half, -m.stroke))
                      : filledCover(m.shape, dx, dy, m.half, 0);
    case MarkShape::Plus:
    case MarkShape::Cross: {
        // Two bars; where they cross, the pixel's share of their common square counts once.
        const bool plus = m.shape == MarkShape::Plus;
        const double u = plus ? dx : (dx + dy) / kSqrt2;
        const double v = plus ? dy : (dx - dy) / kSqrt2;
        const double acrossU = bandCover(v, m.stroke);
        const double acrossV = bandCover(u, m.stroke);
        const double a = acrossU * rampCover(std::abs(u) - m.half);
        const double b = acrossV * rampCover(std::abs(v) - m.half);
        return std::clamp(a + b - acrossU * acrossV, std::max(a, b), 1.0);
    }
    }
    return 0;
}

bool standsAlone(const InkWindow &ink, const StrokeMap &strokes, const Pixels &part, Vec centre,
                 double extent) {
    if (ink.twoBackgrounds()) {
        return false;
    }
    std::vector<char> member(std::size_t(ink.width()) * std::size_t(ink.height()), 0);
    for (const auto &[i, j] : part) {
        member[std::size_t(j) * std::size_t(ink.width()) + std::size_t(i)] = 1;
    }
    const double reach = extent + 2.5;
    const int ci = int(std::floor(centre.x)) - ink.left();
    const int cj = int(std::floor(centre.y)) - ink.top();
    const int span = int(std::ceil(reach));
    for (int j = std::max(0, cj - span); j <= std::min(ink.height() - 1, cj + span); ++j) {
        for (int i = std::max(0, ci - span); i <= std::min(ink.width() - 1, ci + span); ++i) {
            if (strokes.isInk(i, j) &&
                !member[std::size_t(j) * std::size_t(ink.width()) + std::size_t(i)] &&
                distanceSquared(ink.centreOf(i, j), centre) <= reach * reach) {
                return false;
            }
        }
    }
    return true;
}

// The pixels of a piece in the colour of its thick core: a label's glyphs or a darker stroke
// stuck to a mark are thinner than two pixels and, where solid, beyond the mark's own level
// from the background. Empty when the piece has no such core or nothing else, and on two
// backgrounds.
Pixels ownColour(const InkWindow &ink, const Pixels &part) {
    // Over two backgrounds the same mark stands at two levels from them.
    if (ink.twoBackgrounds()) {
        return {};
    }
    PieceGrid grid = pieceGrid(part, 1);
    const int minI = grid.minI, minJ = grid.minJ;
    const auto at = [&grid](int x, int y) -> int & { return grid.at(x, y); };
    // Pixels whose eight neighbours are all in the piece: its core, two pixels thick or more.
    std::vector<float> core;
    for (const auto &[i, j] : part) {
        bool inside = true;
        for (int dy = -1; dy <= 1 && inside; ++dy) {
            for (int dx = -1; dx <= 1 && inside; ++dx) {
                inside = at(i - minI + 1 + dx, j - minJ + 1 + dy) != 0;
            }
        }
        if (inside) {
            core.push_back(ink.luma(i, j) - ink.backgroundLuma(i, j));
        }
    }
    if (core.size() < 4) {
        return {};
    }
    std::nth_element(core.begin(), core.begin() + std::ptrdiff_t(core.size() / 2), core.end());
    const double level = core[core.size() / 2];
    if (std::abs(level) < 8) {
        return {};
    }
    Pixels own;
    for (const auto &[i, j] : part) {
        const double share = (ink.luma(i, j) - ink.backgroundLuma(i, j)) / level;
        if (share <= 1 + kOtherColourShare) {
            own.emplace_back(i, j);
        }
    }
    return own.size() + kOtherColourPixels <= part.size() ? own : Pixels{};
}

namespace {

// The fitted model's centre where it fits and stays within reach of start, along each axis the
// model holds; else empty.
std::optional<Vec> fittedCentre(const std::optional<MarkFit> &fit, Vec start, double reach) {
    if (!fit || !(fit->misfit <= kModelMisfit) ||
        !(distance(fit->model.centre, start) <= std::max(reach, 1.0))) {
        return std::nullopt;
    }
    return Vec{fit->support[0] >= kModelSupport ? fit->model.centre.x : start.x,
               fit->support[1] >= kModelSupport ? fit->model.centre.y : start.y};
}

} // namespace

Vec modelledCentre(const InkWindow &ink, const StrokeMap &strokes, const Pixels &part,
                   const MarkCandidate &mark, bool filled) {
    if (standsAlone(ink, strokes, part, mark.centre, mark.extent)) {
        // A triangle is not point-symmetric: its symmetry centre and chords place it near its
        // ink's centroid, not on the bounding box it is drawn centred on.
        const InkWindow markInk = pieceInk(ink, strokes, part);
        const std::optional<MarkShape> triangle = triangleShape(markInk, mark.centre, mark.extent);
        if (!triangle) {
            return mark.centre;
        }
        // Its spread places it well enough for the fit to start from.
        const Vec rough =
            triangleCentre(markInk, mark.centre, mark.extent, mark.strength, *triangle);
        const std::optional<MarkFit> fit =
            fitMarkModel(ink, strokes, part, mark.extent, mark.strength, rough, filled, triangle);
        const std::optional<Vec> fitted = fittedCentre(fit, rough, 1.0);
        return fitted ? *fitted : rough;
    }
    // Something of another colour stuck to the mark (a label): the fit starts from the mark's
    // own pixels and may go only as far as they reach.
    MarkCandidate start = mark;
    const Pixels own = ownColour(ink, part);
    if (!own.empty()) {
        if (const std::optional<MarkCandidate> mine =
                describeMark(ink, own, mark.strength, mark.centre)) {
            start = *mine;
            filled = true;
        }
    }
    const std::optional<Vec> fitted =
        fittedCentre(fitMarkModel(ink, strokes, own.empty() ? part : own, start.extent,
                                  mark.strength, start.centre, filled),
                     start.centre, start.extent);
    if (fitted) {
        return *fitted;
    }
    return start.centre;
}

} // namespace picture::raster_snap

// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/RasterSnap.h"

#include "picture/Twips.h"

#include <QImage>
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <vector>

namespace picture {

namespace {

// The largest search radius taken (pixels).
constexpr double kLargestRadius = 64.0;
// Marks are up to about 20 pixels across; a component may reach this far past the radius.
constexpr int kMarkReach = 10;
// A stroke at least this long (in pixels) through a pixel makes it part of a line, not of a
// mark: longer than the diagonal of the largest marker spreadsheets draw.
constexpr int kLineLength = 18;
// Strokes whose ink across is at most this wide (pixels) are lines; marks are wider.
constexpr double kThinWidth = 3.8;
constexpr int kOrientations = 36;
constexpr double kPi = 3.14159265358979323846;
// Below this contrast to the background nothing counts as ink.
constexpr float kMinContrast = 0.06f;
// Ink mask: this share of the strongest ink near the position.
constexpr float kInkShare = 0.3f;
// Smallest mark, in pixels of full ink.
constexpr double kMinMarkMass = 4.0;
// A row or column through a mark ends where its ink falls to this share of the mark's.
constexpr float kChordEndShare = 0.08f;
// Rows and columns whose means lie this close (pixels) to their median agree.
constexpr double kChordAgreement = 0.2;
// ... and whose ends lie this evenly (pixels) about the centre.
constexpr double kChordSlack = 0.75;
// The chords may move a thin mark's symmetric centre by at most this much (pixels).
constexpr double kThinMarkRefine = 0.35;
// A row's ink past a mark at up to this share of the mark's is a gridline to take out.
constexpr float kLineLevelShare = 0.6f;

struct Vec {
    double x = 0;
    double y = 0;
};

double distanceSquared(Vec a, Vec b) {
    return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y);
}

double distance(Vec a, Vec b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

// The ink strength of a square of the picture around the position: 0 for background, up to 1
// for full contrast, with the noise floor taken off.
class InkWindow {
public:
    InkWindow(const QImage &picture, Vec centre, int half);

    bool empty() const { return m_width <= 0 || m_height <= 0; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    int left() const { return m_left; }
    int top() const { return m_top; }

    float at(int i, int j) const {
        if (i < 0 || j < 0 || i >= m_width || j >= m_height) {
            return 0;
        }
        return m_ink[std::size_t(j) * std::size_t(m_width) + std::size_t(i)];
    }
    // Continuous picture frame: window pixel (i, j) has its centre at (left + i + 0.5, ...).
    Vec centreOf(int i, int j) const { return {m_left + i + 0.5, m_top + j + 0.5}; }
    // Bilinear between pixel centres; 0 outside the window.
    float sample(Vec p) const;
    void setAt(int i, int j, float v) {
        if (i >= 0 && j >= 0 && i < m_width && j < m_height) {
            m_ink[std::size_t(j) * std::size_t(m_width) + std::size_t(i)] = v;
        }
    }
    // Makes every pixel background.
    void clearAll() { std::fill(m_ink.begin(), m_ink.end(), 0.0f); }
    // Takes one pixel's strength from another window of the same place.
    void copyFrom(const InkWindow &other, int i, int j) {
        if (i >= 0 && j >= 0 && i < m_width && j < m_height) {
            const std::size_t n = std::size_t(j) * std::size_t(m_width) + std::size_t(i);
            m_ink[n] = other.m_ink[n];
        }
    }

private:
    int m_left = 0;
    int m_top = 0;
    int m_width = 0;
    int m_height = 0;
    std::vector<float> m_ink;
};

InkWindow::InkWindow(const QImage &picture, Vec centre, int half) {
    const int cx = int(std::floor(centre.x));
    const int cy = int(std::floor(centre.y));
    m_left = std::max(0, cx - half);
    m_top = std::max(0, cy - half);
    const int right = std::min(picture.width(), cx + half + 1);
    const int bottom = std::min(picture.height(), cy + half + 1);
    m_width = right - m_left;
    m_height = bottom - m_top;
    if (empty()) {
        return;
    }
    const QImage part =
        picture.copy(m_left, m_top, m_width, m_height).convertToFormat(QImage::Format_ARGB32);
    std::vector<std::array<int, 3>> colours(std::size_t(m_width) * std::size_t(m_height));
    // The background is the most common colour (16 levels a channel) of the window.
    std::vector<int> counts(4096, 0);
    std::vector<std::array<long, 3>> sums(4096, {0, 0, 0});
    for (int j = 0; j < m_height; ++j) {
        const QRgb *line = reinterpret_cast<const QRgb *>(part.constScanLine(j));
        for (int i = 0; i < m_width; ++i) {
            const QRgb c = line[i];
            // Transparent parts show the white page behind them.
            const int a = qAlpha(c);
            const auto over = [a](int v) { return (v * a + 255 * (255 - a) + 127) / 255; };
            const std::array<int, 3> rgb{over(qRed(c)), over(qGreen(c)), over(qBlue(c))};
            colours[std::size_t(j) * std::size_t(m_width) + std::size_t(i)] = rgb;
            const int bin = (rgb[0] >> 4) << 8 | (rgb[1] >> 4) << 4 | (rgb[2] >> 4);
            ++counts[std::size_t(bin)];
            for (int k = 0; k < 3; ++k) {
                sums[std::size_t(bin)][std::size_t(k)] += rgb[std::size_t(k)];
            }
        }
    }
    const auto mode = std::size_t(std::max_element(counts.begin(), counts.end()) - counts.begin());
    std::array<double, 3> background{};
    for (std::size_t k = 0; k < 3; ++k) {
        background[k] = double(sums[mode][k]) / counts[mode];
    }
    m_ink.resize(colours.size());
    for (std::size_t n = 0; n < colours.size(); ++n) {
        // Luminance: JPEG keeps it at full resolution, while its colour is coarser and would
        // blur and shift coloured marks.
        const double luma = 0.299 * (colours[n][0] - background[0]) +
                            0.587 * (colours[n][1] - background[1]) +
                            0.114 * (colours[n][2] - background[2]);
        m_ink[n] = float(std::abs(luma) / 255.0);
    }
    // Most of a window is background, so its median strength is the noise; a few times that
    // is taken off every pixel (a constant off a symmetric mark leaves its centre in place).
    std::vector<float> sorted = m_ink;
    std::nth_element(sorted.begin(), sorted.begin() + std::ptrdiff_t(sorted.size() / 2),
                     sorted.end());
    const float floor = 2.5f * sorted[sorted.size() / 2];
    for (float &v : m_ink) {
        v = std::max(0.0f, v - floor);
    }
}

float InkWindow::sample(Vec p) const {
    const double u = p.x - m_left - 0.5;
    const double v = p.y - m_top - 0.5;
    const double fu = std::floor(u);
    const double fv = std::floor(v);
    if (fu < -1 || fv < -1 || fu >= m_width || fv >= m_height) {
        return 0;
    }
    const int i = int(fu);
    const int j = int(fv);
    const double ax = u - fu;
    const double ay = v - fv;
    return float((1 - ax) * (1 - ay) * at(i, j) + ax * (1 - ay) * at(i + 1, j) +
                 (1 - ax) * ay * at(i, j + 1) + ax * ay * at(i + 1, j + 1));
}

// The orientations strokes are looked for in, and the pixel offsets of each step along them.
struct OrientationTable {
    std::array<Vec, kOrientations> directions;
    std::array<std::array<std::array<int, 2>, kLineLength + 1>, kOrientations> steps;
};

const OrientationTable &orientationTable() {
    static const OrientationTable table = [] {
        OrientationTable t{};
        for (int k = 0; k < kOrientations; ++k) {
            const double angle = kPi * k / kOrientations;
            t.directions[std::size_t(k)] = {std::cos(angle), std::sin(angle)};
            for (int n = 0; n <= kLineLength; ++n) {
                t.steps[std::size_t(k)][std::size_t(n)] = {int(std::lround(n * std::cos(angle))),
                                                           int(std::lround(n * std::sin(angle)))};
            }
        }
        return t;
    }();
    return table;
}

// Which ink pixels of the window belong to long thin strokes, and in which direction.
class StrokeMap {
public:
    StrokeMap(const InkWindow &ink, float threshold, float strongest, Vec centre, double reach);

    bool isInk(int i, int j) const { return m_ink.at(i, j) >= m_threshold; }
    bool isLine(int i, int j) const { return m_line[index(i, j)] >= 0; }
    // Inside a filled mark: under a 5 pixel disk that fits in the ink.
    bool isSwept(int i, int j) const {
        return i >= 0 && j >= 0 && i < m_ink.width() && j < m_ink.height() && m_swept[index(i, j)];
    }
    float strongest() const { return m_strongest; }
    // The direction of the stroke through a line pixel, as an orientation index.
    int lineOrientation(int i, int j) const { return m_line[index(i, j)]; }
    static Vec direction(int orientation) {
        return orientationTable().directions[std::size_t(orientation)];
    }

private:
    std::size_t index(int i, int j) const {
        return std::size_t(j) * std::size_t(m_ink.width()) + std::size_t(i);
    }
    void findBodies(Vec centre, double reach);
    int run(int i, int j, int orientation, int sign) const;
    double widthAcross(int i, int j, Vec across) const;

    const InkWindow &m_ink;
    float m_threshold;
    float m_strongest;
    std::vector<int> m_line;   // orientation of the line through the pixel, or -1
    std::vector<char> m_body;  // part of a filled mark (or its edge)
    std::vector<char> m_swept; // covered by a disk that fits in the ink
};

StrokeMap::StrokeMap(const InkWindow &ink, float threshold, float strongest, Vec centre,
                     double reach)
    : m_ink(ink), m_threshold(threshold), m_strongest(strongest),
      m_line(std::size_t(ink.width()) * std::size_t(ink.height()), -1),
      m_body(std::size_t(ink.width()) * std::size_t(ink.height()), 0), m_swept(m_body) {
    findBodies(centre, reach);
    for (int j = 0; j < ink.height(); ++j) {
        for (int i = 0; i < ink.width(); ++i) {
            if (!isInk(i, j) || m_body[index(i, j)] ||
                distanceSquared(ink.centreOf(i, j), centre) > reach * reach) {
                continue;
            }
            int thinLong = -1;
            int bestRun = 0;
            for (int k = 0; k < kOrientations; ++k) {
                const Vec d = direction(k);
                const int along = run(i, j, k, 1) + run(i, j, k, -1) + 1;
                if (along < kLineLength) {
                    continue;
                }
                if (along > bestRun && widthAcross(i, j, {-d.y, d.x}) <= kThinWidth) {
                    bestRun = along;
                    thinLong = k;
                }
            }
            m_line[index(i, j)] = thinLong;
        }
    }
}

// Filled marks: wherever a disk of 5 pixels (the smallest marker) fits in the ink, that disk and
// the pixels next to it (its anti-aliased edge). A stroke up to 3 pixels wide holds no such
// disk; a stroke that runs into a mark does not make the mark's own pixels line.
void StrokeMap::findBodies(Vec centre, double reach) {
    constexpr int r = 2;
    // Half covered at least, so the anti-aliased sides of a 3 pixel stroke do not widen it.
    const float solid = 0.5f * m_strongest;
    const auto inDisk = [](int dx, int dy) { return 2 * (dx * dx + dy * dy) <= 9; };
    for (int j = r; j < m_ink.height() - r; ++j) {
        for (int i = r; i < m_ink.width() - r; ++i) {
            if (!isInk(i, j) ||
                distanceSquared(m_ink.centreOf(i, j), centre) > (reach + r) * (reach + r)) {
                continue;
            }
            bool fits = true;
            for (int dy = -r; dy <= r && fits; ++dy) {
                for (int dx = -r; dx <= r && fits; ++dx) {
                    fits = !inDisk(dx, dy) || m_ink.at(i + dx, j + dy) >= solid;
                }
            }
            if (!fits) {
                continue;
            }
            for (int dy = -r; dy <= r; ++dy) {
                for (int dx = -r; dx <= r; ++dx) {
                    if (inDisk(dx, dy)) {
                        m_swept[index(i + dx, j + dy)] = 1;
                    }
                }
            }
            for (int dy = -r - 1; dy <= r + 1; ++dy) {
                for (int dx = -r - 1; dx <= r + 1; ++dx) {
                    const int x = i + dx;
                    const int y = j + dy;
                    if (x >= 0 && y >= 0 && x < m_ink.width() && y < m_ink.height()) {
                        m_body[index(x, y)] = 1;
                    }
                }
            }
        }
    }
}

// Ink pixels met stepping from (i, j) along step, up to the line length; one missing pixel is
// bridged, as anti-aliasing leaves gaps in thin slanted strokes.
int StrokeMap::run(int i, int j, int orientation, int sign) const {
    const auto &steps = orientationTable().steps[std::size_t(orientation)];
    int count = 0;
    bool bridged = false;
    for (int t = 1; t <= kLineLength; ++t) {
        const int x = i + sign * steps[std::size_t(t)][0];
        const int y = j + sign * steps[std::size_t(t)][1];
        if (isInk(x, y)) {
            count = t;
        } else if (bridged) {
            break;
        } else {
            bridged = true;
        }
    }
    return count;
}

// The width of the ink across (i, j) in the given direction: its summed strength over its
// peak, so anti-aliased edges count by their coverage.
double StrokeMap::widthAcross(int i, int j, Vec across) const {
    const Vec c = m_ink.centreOf(i, j);
    const float faint = 0.1f * m_strongest;
    double sum = m_ink.at(i, j);
    double peak = sum;
    for (const double sign : {1.0, -1.0}) {
        for (int t = 1; t <= 8; ++t) {
            const float v = m_ink.sample({c.x + sign * t * across.x, c.y + sign * t * across.y});
            if (v < faint) {
                break;
            }
            sum += v;
            peak = std::max(peak, double(v));
        }
    }
    return peak > 0 ? sum / peak : 0;
}

struct MarkCandidate {
    Vec centre;
    double extent = 0; // farthest pixel centre from the centre
    float strength = 0;
    double nearestPixel = 0; // from the reading position
};

// Pixels of one connected piece of mark ink, as window indices.
using Pixels = std::vector<std::pair<int, int>>;

Pixels floodMark(const StrokeMap &strokes, std::vector<char> &seen, int width, int height, int i0,
                 int j0) {
    Pixels pixels;
    std::vector<std::pair<int, int>> stack{{i0, j0}};
    seen[std::size_t(j0) * std::size_t(width) + std::size_t(i0)] = 1;
    while (!stack.empty()) {
        const auto [i, j] = stack.back();
        stack.pop_back();
        pixels.emplace_back(i, j);
        for (int dj = -1; dj <= 1; ++dj) {
            for (int di = -1; di <= 1; ++di) {
                const int x = i + di;
                const int y = j + dj;
                if (x < 0 || y < 0 || x >= width || y >= height) {
                    continue;
                }
                char &s = seen[std::size_t(y) * std::size_t(width) + std::size_t(x)];
                if (!s && strokes.isInk(x, y) && !strokes.isLine(x, y)) {
                    s = 1;
                    stack.emplace_back(x, y);
                }
            }
        }
    }
    return pixels;
}

// Touching marks make one piece; its distance-to-edge map has one summit per mark. Splits the
// piece between summits that lie farther apart than their own depth.
std::vector<Pixels> splitTouching(const Pixels &piece) {
    int minI = piece[0].first, maxI = minI, minJ = piece[0].second, maxJ = minJ;
    for (const auto &[i, j] : piece) {
        minI = std::min(minI, i);
        maxI = std::max(maxI, i);
        minJ = std::min(minJ, j);
        maxJ = std::max(maxJ, j);
    }
    const int w = maxI - minI + 3;
    const int h = maxJ - minJ + 3;
    std::vector<int> depth(std::size_t(w) * std::size_t(h), 0);
    const auto at = [&](int x, int y) -> int & {
        return depth[std::size_t(y) * std::size_t(w) + std::size_t(x)];
    };
    for (const auto &[i, j] : piece) {
        at(i - minI + 1, j - minJ + 1) = 1 << 20;
    }
    // Chessboard distance to the nearest pixel outside, in two passes.
    for (int y = 1; y < h - 1; ++y) {
        for (int x = 1; x < w - 1; ++x) {
            if (at(x, y)) {
                at(x, y) =
                    1 + std::min({at(x - 1, y), at(x - 1, y - 1), at(x, y - 1), at(x + 1, y - 1)});
            }
        }
    }
    for (int y = h - 2; y >= 1; --y) {
        for (int x = w - 2; x >= 1; --x) {
            if (at(x, y)) {
                at(x, y) = std::min({at(x, y), 1 + at(x + 1, y), 1 + at(x + 1, y + 1),
                                     1 + at(x, y + 1), 1 + at(x - 1, y + 1)});
            }
        }
    }
    struct Summit {
        Vec centre;
        int depth;
    };
    std::vector<Summit> summits;
    for (int y = 1; y < h - 1; ++y) {
        for (int x = 1; x < w - 1; ++x) {
            const int d = at(x, y);
            if (d < 2) {
                continue;
            }
            bool top = true;
            for (int dy = -1; dy <= 1 && top; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    if (at(x + dx, y + dy) > d) {
                        top = false;
                        break;
                    }
                }
            }
            if (!top) {
                continue;
            }
            summits.push_back({{double(x), double(y)}, d});
        }
    }
    std::stable_sort(summits.begin(), summits.end(),
                     [](const Summit &a, const Summit &b) { return a.depth > b.depth; });
    // Only summits nearly as deep as the deepest are marks of their own (a stroke's stub or a
    // bulge of the same mark is shallower), and two summits are one mark unless the depth dips
    // between them.
    int deepest = 0;
    for (const Summit &s : summits) {
        deepest = std::max(deepest, s.depth);
    }
    // Whether a path of 8-neighbours at least this deep joins the two summits.
    std::vector<char> reached(depth.size());
    const auto connectedAtDepth = [&](const Summit &from, const Summit &to, int level) {
        std::fill(reached.begin(), reached.end(), 0);
        std::vector<std::pair<int, int>> stack{{int(from.centre.x), int(from.centre.y)}};
        reached[std::size_t(from.centre.y) * std::size_t(w) + std::size_t(from.centre.x)] = 1;
        while (!stack.empty()) {
            const auto [x, y] = stack.back();
            stack.pop_back();
            if (x == int(to.centre.x) && y == int(to.centre.y)) {
                return true;
            }
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    const std::size_t n =
                        std::size_t(y + dy) * std::size_t(w) + std::size_t(x + dx);
                    if (!reached[n] && depth[n] >= level) {
                        reached[n] = 1;
                        stack.emplace_back(x + dx, y + dy);
                    }
                }
            }
        }
        return false;
    };
    std::vector<Summit> marks;
    for (const Summit &s : summits) {
        if (4 * s.depth < 3 * deepest) {
            continue;
        }
        const bool near = std::any_of(marks.begin(), marks.end(), [&](const Summit &m) {
            return connectedAtDepth(m, s, std::min(m.depth, s.depth));
        });
        if (!near) {
            marks.push_back(s);
        }
    }
    summits = marks;
    if (summits.size() < 2) {
        return {piece};
    }
    std::vector<Pixels> parts(summits.size());
    for (const auto &[i, j] : piece) {
        const Vec c{double(i - minI + 1), double(j - minJ + 1)};
        std::size_t best = 0;
        double bestDistance = 1e300;
        for (std::size_t s = 0; s < summits.size(); ++s) {
            // Nearest summit edge rather than centre, so a small mark touching a big one keeps
            // its own pixels.
            const double d = distance(summits[s].centre, c) - summits[s].depth;
            if (d < bestDistance) {
                bestDistance = d;
                best = s;
            }
        }
        parts[best].emplace_back(i, j);
    }
    parts.erase(
        std::remove_if(parts.begin(), parts.end(), [](const Pixels &p) { return p.empty(); }),
        parts.end());
    return parts;
}

// Where thin strokes cross, a small piece between them is left over that is not line in any
// one direction; unlike a mark it is bordered by line all round rather than by background.
bool isStrokeJunction(const StrokeMap &strokes, const Pixels &pixels, std::vector<char> &member,
                      int width, int height) {
    for (const auto &[i, j] : pixels) {
        member[std::size_t(j) * std::size_t(width) + std::size_t(i)] = 1;
    }
    int lineBorder = 0;
    int otherBorder = 0;
    for (const auto &[i, j] : pixels) {
        for (int dj = -1; dj <= 1; ++dj) {
            for (int di = -1; di <= 1; ++di) {
                const int x = i + di;
                const int y = j + dj;
                const bool inside = x >= 0 && y >= 0 && x < width && y < height;
                if (inside && member[std::size_t(y) * std::size_t(width) + std::size_t(x)]) {
                    continue;
                }
                if (inside && strokes.isLine(x, y)) {
                    ++lineBorder;
                } else {
                    ++otherBorder;
                }
            }
        }
    }
    for (const auto &[i, j] : pixels) {
        member[std::size_t(j) * std::size_t(width) + std::size_t(i)] = 0;
    }
    return lineBorder > otherBorder;
}

std::optional<MarkCandidate> describeMark(const InkWindow &ink, const Pixels &pixels,
                                          float strongest, Vec position) {
    double mass = 0, sx = 0, sy = 0;
    float peak = 0;
    double nearest = 1e300;
    for (const auto &[i, j] : pixels) {
        const float v = ink.at(i, j);
        const Vec c = ink.centreOf(i, j);
        mass += v;
        sx += v * c.x;
        sy += v * c.y;
        peak = std::max(peak, v);
        nearest = std::min(nearest, distance(c, position));
    }
    if (mass / strongest < kMinMarkMass) {
        return std::nullopt;
    }
    MarkCandidate mark;
    mark.centre = {sx / mass, sy / mass};
    mark.strength = peak;
    mark.nearestPixel = nearest;
    for (const auto &[i, j] : pixels) {
        mark.extent = std::max(mark.extent, distance(ink.centreOf(i, j), mark.centre));
    }
    return mark;
}

// How much of the ink around c coincides with its own mirror image through c, for c on the
// half-pixel grid (c = half / 2), where every pixel centre mirrors onto a pixel centre. A
// point-symmetric mark (square, circle, cross) coincides fully at its centre and loses overlap
// in proportion to the distance from it, at a rate set by its outline: the overlap is a tent
// whose apex is the centre. A stroke or mark touching it changes the slope on its side but not
// where the apex is.
double symmetry(const InkWindow &ink, int halfX, int halfY, double radius) {
    const double cx = halfX / 2.0;
    const double cy = halfY / 2.0;
    const int i0 = std::max(0, int(std::floor(cx - radius)) - ink.left());
    const int i1 = std::min(ink.width() - 1, int(std::ceil(cx + radius)) - ink.left());
    const int j0 = std::max(0, int(std::floor(cy - radius)) - ink.top());
    const int j1 = std::min(ink.height() - 1, int(std::ceil(cy + radius)) - ink.top());
    // The mirror of the centre of window pixel i is 2c - (left + i + 0.5), the centre of pixel
    // halfX - 2 left - i - 1.
    const int mirrorI = halfX - 2 * ink.left() - 1;
    const int mirrorJ = halfY - 2 * ink.top() - 1;
    const double radius2 = radius * radius;
    double overlap = 0;
    for (int j = j0; j <= j1; ++j) {
        const double dy = ink.top() + j + 0.5 - cy;
        for (int i = i0; i <= i1; ++i) {
            const double dx = ink.left() + i + 0.5 - cx;
            if (dx * dx + dy * dy > radius2) {
                continue;
            }
            overlap += std::min(ink.at(i, j), ink.at(mirrorI - i, mirrorJ - j));
        }
    }
    return overlap;
}

// The apex of a tent sampled at five points half a pixel apart (s[2] the largest): where the
// straight line through the two samples left of the apex meets the one through the two right
// of it, as an offset from s[2] in pixels. The apex lies within half a pixel of the largest
// sample; which two samples lie on its left depends on which side it is.
double tentApex(const std::array<double, 5> &s) {
    const auto meet = [&s](int left, int right) -> std::optional<double> {
        // Lines through samples left, left + 1 and right, right + 1, in sample steps.
        const double b1 = s[std::size_t(left + 1)] - s[std::size_t(left)];
        const double b2 = s[std::size_t(right + 1)] - s[std::size_t(right)];
        if (!(b1 > 0 && b2 < 0)) {
            return std::nullopt;
        }
        const double a1 = s[std::size_t(left)] - b1 * left;
        const double a2 = s[std::size_t(right)] - b2 * right;
        return (a2 - a1) / (b1 - b2);
    };
    // Apex right of the middle sample: rising through samples 1 and 2, falling through 3 and 4.
    const std::optional<double> right = meet(1, 3);
    const std::optional<double> left = meet(0, 2);
    const bool rightFits = right && *right >= 2 && *right <= 3;
    const bool leftFits = left && *left >= 1 && *left <= 2;
    double apex = 2;
    if (rightFits && (!leftFits || s[3] >= s[1])) {
        apex = *right;
    } else if (leftFits) {
        apex = *left;
    }
    return (apex - 2) * 0.5;
}

// The ink a mark's centre is found from: its own pixels and the faint or line pixels next to
// them (its anti-aliased edge, with whatever is drawn there), without the strokes farther off
// and without other marks.
InkWindow markOnly(const InkWindow &ink, const StrokeMap &strokes, const Pixels &part) {
    InkWindow alone = ink;
    alone.clearAll();
    // A filled mark is what the disks sweep inside it, and its anti-aliased edge around that:
    // the pixels next to it that are less than half covered. The strokes that join it are at
    // least half covered along their middle, so they stop there.
    bool filled = false;
    for (const auto &[i, j] : part) {
        filled = filled || strokes.isSwept(i, j);
    }
    const float edge = 0.5f * strokes.strongest();
    for (const auto &[i, j] : part) {
        if (filled && !strokes.isSwept(i, j)) {
            continue;
        }
        alone.copyFrom(ink, i, j);
        for (int dj = -1; dj <= 1; ++dj) {
            for (int di = -1; di <= 1; ++di) {
                const int x = i + di;
                const int y = j + dj;
                // Thin marks keep only their faint edge: line ink and other marks next to
                // them are left out.
                if (filled ? ink.at(x, y) < edge : !strokes.isInk(x, y)) {
                    alone.copyFrom(ink, x, y);
                }
            }
        }
    }
    return alone;
}

// The centre of the mark: the half-pixel place of greatest symmetry near the rough centre,
// then the apex of the symmetry tent through it along x and along y.
Vec markCentre(const InkWindow &markInk, const MarkCandidate &mark) {
    const double radius = mark.extent + 2.0;
    int bestX = int(std::lround(2 * mark.centre.x));
    int bestY = int(std::lround(2 * mark.centre.y));
    for (int round = 0; round < 3; ++round) {
        const int startX = bestX;
        const int startY = bestY;
        double bestOverlap = -1;
        for (int dy = -3; dy <= 3; ++dy) {
            for (int dx = -3; dx <= 3; ++dx) {
                const double overlap = symmetry(markInk, startX + dx, startY + dy, radius);
                if (overlap > bestOverlap) {
                    bestOverlap = overlap;
                    bestX = startX + dx;
                    bestY = startY + dy;
                }
            }
        }
        if (bestX == startX && bestY == startY) {
            break;
        }
    }
    std::array<double, 5> alongX{};
    std::array<double, 5> alongY{};
    for (int k = 0; k < 5; ++k) {
        alongX[std::size_t(k)] = symmetry(markInk, bestX + k - 2, bestY, radius);
        alongY[std::size_t(k)] = symmetry(markInk, bestX, bestY + k - 2, radius);
    }
    return {bestX / 2.0 + tentApex(alongX), bestY / 2.0 + tentApex(alongY)};
}

// A gridline or axis along a row (or column) through a mark adds its ink to the mark's edge
// pixels in that row, and to every column's end when it runs along the mark's top or bottom.
// Where the row's ink goes on at the same level well past the mark on both sides, that level
// is taken back out of the row near the mark: a pixel a * mark + (1 - a) * line shows a as the
// mark's share again, and the line alone shows nothing.
InkWindow withoutStraightLines(const InkWindow &ink, Vec start, double extent, float strength) {
    InkWindow clean = ink;
    const int ci = int(std::floor(start.x)) - ink.left();
    const int cj = int(std::floor(start.y)) - ink.top();
    const int span = int(std::ceil(extent)) + 1;
    const float faint = kChordEndShare * strength;
    for (const bool rows : {true, false}) {
        for (int k = -span - 1; k <= span + 1; ++k) {
            const auto value = [&](int t) {
                return rows ? ink.at(ci + t, cj + k) : ink.at(ci + k, cj + t);
            };
            const float level =
                std::min({value(-span - 2), value(-span - 4), value(span + 2), value(span + 4)});
            if (level <= faint || level > kLineLevelShare * strength) {
                continue;
            }
            for (int t = -span - 1; t <= span + 1; ++t) {
                const float share = std::max(0.0f, value(t) - level) / (strength - level);
                const float v = std::min(strength, strength * share);
                if (rows) {
                    clean.setAt(ci + t, cj + k, v);
                } else {
                    clean.setAt(ci + k, cj + t, v);
                }
            }
        }
    }
    return clean;
}

// The centre of a mark from its rows and columns: a row through a mark symmetric about a
// vertical axis has its ink-weighted mean on that axis, whatever the shape and however its
// edges are anti-aliased, and likewise a column. A row whose ink runs on into a stroke beyond
// the mark says nothing, and one whose ends lie unevenly about the others' has a stroke in it.
// Where strokes join a mark from one side along most of its width (a series' line falling
// away on both sides of a peak), the clean opposite edge and half the mark's size across give
// the centre, as spreadsheet markers are as high as they are wide.
class ChordCentre {
public:
    ChordCentre(const InkWindow &ink, const StrokeMap &strokes, double extent, float strength)
        : m_ink(ink), m_strokes(strokes), m_strength(strength), m_faint(kChordEndShare * strength),
          m_solid(kInkShare * strength), m_reach(int(std::ceil(extent)) + 1) {}

    Vec find(Vec start) const {
        Vec c = start;
        for (int round = 0; round < 3; ++round) {
            const Vec next{along(c, true).value_or(c.x), along(c, false).value_or(c.y)};
            const bool same =
                std::floor(next.x) == std::floor(c.x) && std::floor(next.y) == std::floor(c.y);
            c = next;
            if (same) {
                break;
            }
        }
        return c;
    }

private:
    struct Chord {
        double middle = 0; // halfway between the run's end pixels
        double mean = 0;   // its ink-weighted mean
        double lowEdge = 0;
        double highEdge = 0;
        bool lowClean = false; // the run ends in background on its low side, with no stroke
        bool highClean = false;
        bool clean() const { return lowClean && highClean; }
    };

    float value(int i0, int j0, bool rows, int t) const {
        return rows ? m_ink.at(i0 + t, j0) : m_ink.at(i0, j0 + t);
    }

    // Whether a stroke goes on from the end pixel t of the run, outwards in direction sign.
    bool attached(int i0, int j0, bool rows, int t, int sign) const {
        for (int step = 1; step <= 2; ++step) {
            for (int side = -1; side <= 1; ++side) {
                const int along = t + sign * step;
                const int i = rows ? i0 + along : i0 + side;
                const int j = rows ? j0 + side : j0 + along;
                if (i >= 0 && j >= 0 && i < m_ink.width() && j < m_ink.height() &&
                    m_strokes.isLine(i, j)) {
                    return true;
                }
            }
        }
        return false;
    }

    std::optional<Chord> chord(int i0, int j0, bool rows) const {
        // Through the mark's own ink, not through a stroke beside it.
        if (m_ink.at(i0, j0) < m_solid || m_strokes.isLine(i0, j0)) {
            return std::nullopt;
        }
        const auto cover = [&](int t) {
            return std::min(1.0, double(value(i0, j0, rows, t)) / m_strength);
        };
        int low = 0;
        while (low > -m_reach - 1 && value(i0, j0, rows, low - 1) > m_faint) {
            --low;
        }
        int high = 0;
        while (high < m_reach + 1 && value(i0, j0, rows, high + 1) > m_faint) {
            ++high;
        }
        Chord c;
        const double base = rows ? m_ink.centreOf(i0, j0).x : m_ink.centreOf(i0, j0).y;
        c.lowClean = low > -m_reach - 1 && !attached(i0, j0, rows, low, -1);
        c.highClean = high < m_reach + 1 && !attached(i0, j0, rows, high, 1);
        // An edge lies where the missing coverage of the pixels from the run's end inwards
        // adds up: each pixel of a one-pixel ramp lacks the part of it outside the edge.
        double missing = 0;
        for (int t = low; t <= 0 && cover(t) < 0.9; ++t) {
            missing += 1 - cover(t);
        }
        c.lowEdge = base + low - 0.5 + missing;
        missing = 0;
        for (int t = high; t >= 0 && cover(t) < 0.9; --t) {
            missing += 1 - cover(t);
        }
        c.highEdge = base + high + 0.5 - missing;
        double mass = 0, moment = 0;
        for (int t = low; t <= high; ++t) {
            mass += value(i0, j0, rows, t);
            moment += value(i0, j0, rows, t) * t;
        }
        c.middle = base + (low + high) / 2.0;
        c.mean = base + moment / mass;
        return c;
    }

    // The chords along the axis (rows: their x) across the mark around c.
    std::vector<Chord> chords(Vec c, bool rows, int span) const {
        const int ci = int(std::floor(c.x)) - m_ink.left();
        const int cj = int(std::floor(c.y)) - m_ink.top();
        std::vector<Chord> out;
        for (int k = -span; k <= span; ++k) {
            if (const std::optional<Chord> found =
                    rows ? chord(ci, cj + k, true) : chord(ci + k, cj, false)) {
                out.push_back(*found);
            }
        }
        return out;
    }

    // Half the mark's size across the axis: half the widest clean chord of the other axis
    // through the middle (a circle's through its centre, any of a square's).
    double halfSizeAcross(Vec c, bool rows) const {
        double widest = 0;
        for (const Chord &chord : chords(c, !rows, 1)) {
            if (chord.clean()) {
                widest = std::max(widest, chord.highEdge - chord.lowEdge);
            }
        }
        if (widest > 0) {
            return widest / 2;
        }
        // Strokes or a gridline across the middle: the second widest clean chord farther out,
        // so that one chord lengthened by a stroke does not count.
        std::vector<double> widths;
        for (const Chord &chord : chords(c, !rows, m_reach)) {
            if (chord.clean()) {
                widths.push_back(chord.highEdge - chord.lowEdge);
            }
        }
        if (widths.empty()) {
            return 0;
        }
        std::sort(widths.begin(), widths.end());
        return widths[widths.size() >= 2 ? widths.size() - 2 : 0] / 2;
    }

    static std::optional<double> consensus(const std::vector<Chord> &chords) {
        if (chords.empty()) {
            return std::nullopt;
        }
        // Every chord of a symmetric mark has its ends evenly about the centre.
        std::vector<double> middles;
        for (const Chord &chord : chords) {
            middles.push_back(chord.middle);
        }
        std::nth_element(middles.begin(), middles.begin() + std::ptrdiff_t(middles.size() / 2),
                         middles.end());
        const double typical = middles[middles.size() / 2];
        std::vector<double> means;
        for (const Chord &chord : chords) {
            if (std::abs(chord.middle - typical) <= kChordSlack) {
                means.push_back(chord.mean);
            }
        }
        std::sort(means.begin(), means.end());
        const double median = means[means.size() / 2];
        double sum = 0;
        int n = 0;
        for (const double x : means) {
            if (std::abs(x - median) <= kChordAgreement) {
                sum += x;
                ++n;
            }
        }
        return sum / n;
    }

    std::optional<double> along(Vec c, bool rows) const {
        const std::vector<Chord> all = chords(c, rows, m_reach);
        std::vector<Chord> clean;
        std::vector<Chord> bounded;
        int strokeLow = 0;
        int strokeHigh = 0;
        for (const Chord &chord : all) {
            if (chord.clean()) {
                clean.push_back(chord);
            }
            strokeLow += !chord.lowClean;
            strokeHigh += !chord.highClean;
        }
        if (clean.size() >= 3 && 2 * clean.size() >= all.size()) {
            return consensus(clean);
        }
        // Strokes on one side of most chords: the other side's edge, through c.
        const std::vector<Chord> through = chords(c, rows, 0);
        const double halfSize = halfSizeAcross(c, rows);
        if (!through.empty() && halfSize > 0) {
            const Chord &middle = through.front();
            if (strokeHigh > strokeLow && middle.lowClean) {
                return middle.lowEdge + halfSize;
            }
            if (strokeLow > strokeHigh && middle.highClean) {
                return middle.highEdge - halfSize;
            }
        }
        return consensus(clean.empty() ? all : clean);
    }

    const InkWindow &m_ink;
    const StrokeMap &m_strokes;
    float m_strength;
    float m_faint;
    float m_solid;
    int m_reach;
};

// The centre line of the stroke through line pixel (i, j), straight across from the position:
// the ink-weighted mean across a short stretch of the stroke around the position, its
// direction refined from the same stretch.
Vec lineCentre(const InkWindow &ink, const StrokeMap &strokes, int i, int j, Vec position) {
    Vec u = StrokeMap::direction(strokes.lineOrientation(i, j));
    const Vec start = ink.centreOf(i, j);
    double across = (start.x - position.x) * -u.y + (start.y - position.y) * u.x;
    constexpr double halfLength = 6.0;
    constexpr double halfWidth = 3.0;
    for (int iteration = 0; iteration < 4; ++iteration) {
        const Vec n{-u.y, u.x};
        double mass = 0, sa = 0, sx = 0, sy = 0, sxx = 0, sxy = 0, syy = 0;
        const int reach = int(halfLength + halfWidth) + 2;
        const Vec mid{position.x + across * n.x, position.y + across * n.y};
        const int ci = int(std::floor(mid.x)) - ink.left();
        const int cj = int(std::floor(mid.y)) - ink.top();
        for (int y = cj - reach; y <= cj + reach; ++y) {
            for (int x = ci - reach; x <= ci + reach; ++x) {
                const float v = ink.at(x, y);
                if (v <= 0) {
                    continue;
                }
                const Vec q = ink.centreOf(x, y);
                const double t = (q.x - position.x) * u.x + (q.y - position.y) * u.y;
                const double a = (q.x - position.x) * n.x + (q.y - position.y) * n.y;
                if (std::abs(t) > halfLength || std::abs(a - across) > halfWidth) {
                    continue;
                }
                // Tapered along the stroke, so pixels entering and leaving the stretch do not
                // jolt the mean.
                const double m = v * (1.0 - std::abs(t) / (halfLength + 1.0));
                mass += m;
                sa += m * a;
                sx += m * q.x;
                sy += m * q.y;
                sxx += m * q.x * q.x;
                sxy += m * q.x * q.y;
                syy += m * q.y * q.y;
            }
        }
        if (mass <= 0) {
            break;
        }
        across = sa / mass;
        if (iteration < 2) {
            const double mx = sx / mass, my = sy / mass;
            const double cxx = sxx / mass - mx * mx;
            const double cxy = sxy / mass - mx * my;
            const double cyy = syy / mass - my * my;
            const double angle = 0.5 * std::atan2(2 * cxy, cxx - cyy);
            const Vec refined{std::cos(angle), std::sin(angle)};
            // Keep the sense of the old direction so "across" keeps its sign.
            u = refined.x * u.x + refined.y * u.y >= 0 ? refined : Vec{-refined.x, -refined.y};
            across = (mx - position.x) * -u.y + (my - position.y) * u.x;
        }
    }
    return {position.x - across * u.y, position.y + across * u.x};
}

} // namespace

std::optional<RasterSnap> snapRaster(const QImage &picture, QPointF positionTwips,
                                     double radiusPixels) {
    if (picture.isNull() || !(radiusPixels > 0) || !std::isfinite(positionTwips.x()) ||
        !std::isfinite(positionTwips.y())) {
        return std::nullopt;
    }
    // The search window grows with the radius; beyond this it would only cost time.
    radiusPixels = std::min(radiusPixels, kLargestRadius);
    const Vec position{positionTwips.x() / kTwipsPerPixel, positionTwips.y() / kTwipsPerPixel};
    // Far outside the picture there is nothing to look at (and no int to hold the index).
    const double margin = radiusPixels + kMarkReach;
    if (position.x < -margin || position.y < -margin || position.x > picture.width() + margin ||
        position.y > picture.height() + margin) {
        return std::nullopt;
    }
    const double reach = radiusPixels + kMarkReach;
    const InkWindow ink(picture, position, int(std::ceil(reach)) + kLineLength + 2);
    if (ink.empty()) {
        return std::nullopt;
    }

    float strongest = 0;
    for (int j = 0; j < ink.height(); ++j) {
        for (int i = 0; i < ink.width(); ++i) {
            if (distanceSquared(ink.centreOf(i, j), position) <= radiusPixels * radiusPixels) {
                strongest = std::max(strongest, ink.at(i, j));
            }
        }
    }
    if (strongest < kMinContrast) {
        return std::nullopt;
    }
    const StrokeMap strokes(ink, kInkShare * strongest, strongest, position, reach);

    std::optional<MarkCandidate> best;
    double bestDistance = 0;
    std::vector<char> seen(std::size_t(ink.width()) * std::size_t(ink.height()), 0);
    std::vector<char> member(seen.size(), 0);
    for (int j = 0; j < ink.height(); ++j) {
        for (int i = 0; i < ink.width(); ++i) {
            const std::size_t n = std::size_t(j) * std::size_t(ink.width()) + std::size_t(i);
            if (seen[n] || !strokes.isInk(i, j) || strokes.isLine(i, j) ||
                distanceSquared(ink.centreOf(i, j), position) > radiusPixels * radiusPixels) {
                continue;
            }
            const Pixels piece = floodMark(strokes, seen, ink.width(), ink.height(), i, j);
            for (const Pixels &part : splitTouching(piece)) {
                if (isStrokeJunction(strokes, part, member, ink.width(), ink.height())) {
                    continue;
                }
                std::optional<MarkCandidate> mark = describeMark(ink, part, strongest, position);
                if (!mark || mark->nearestPixel > radiusPixels) {
                    continue;
                }
                const Vec symmetric = markCentre(markOnly(ink, strokes, part), *mark);
                const bool filled = std::any_of(part.begin(), part.end(), [&](const auto &p) {
                    return strokes.isSwept(p.first, p.second);
                });
                const InkWindow clean =
                    withoutStraightLines(ink, symmetric, mark->extent, mark->strength);
                const Vec chords =
                    ChordCentre(clean, strokes, mark->extent, mark->strength).find(symmetric);
                // A mark of thin strokes (a cross) has rows of separate pieces and a stroke
                // through its middle spoils most of them: there the chords only refine what its
                // symmetry says.
                mark->centre =
                    filled || distance(chords, symmetric) <= kThinMarkRefine ? chords : symmetric;
                const double d = distance(mark->centre, position);
                if (!best || d < bestDistance) {
                    best = mark;
                    bestDistance = d;
                }
            }
        }
    }
    if (best) {
        return RasterSnap{QPointF(best->centre.x * kTwipsPerPixel, best->centre.y * kTwipsPerPixel),
                          RasterSnap::Target::Mark};
    }

    int lineI = -1, lineJ = -1;
    double nearestLine = radiusPixels;
    for (int j = 0; j < ink.height(); ++j) {
        for (int i = 0; i < ink.width(); ++i) {
            if (!strokes.isLine(i, j)) {
                continue;
            }
            const double d = distance(ink.centreOf(i, j), position);
            if (d <= nearestLine) {
                nearestLine = d;
                lineI = i;
                lineJ = j;
            }
        }
    }
    if (lineI < 0) {
        return std::nullopt;
    }
    const Vec centre = lineCentre(ink, strokes, lineI, lineJ, position);
    return RasterSnap{QPointF(centre.x * kTwipsPerPixel, centre.y * kTwipsPerPixel),
                      RasterSnap::Target::Line};
}

} // namespace picture

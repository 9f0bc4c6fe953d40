// SPDX-License-Identifier: GPL-3.0-or-later
// The stages of raster snapping, each on its own so it can be tested: the ink window, the map
// of thin strokes, the pieces of mark ink, and the centre of a mark or of a line.
#pragma once

#include <QImage>
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace picture::raster_snap {

// The largest search radius taken (pixels).
inline constexpr double kLargestRadius = 64.0;
// Marks are up to about 20 pixels across; a component may reach this far past the radius.
inline constexpr int kMarkReach = 10;
// A stroke at least this long (in pixels) through a pixel makes it part of a line, not of a
// mark: longer than the diagonal of the largest marker spreadsheets draw.
inline constexpr int kLineLength = 18;
// Strokes whose ink across is at most this wide (pixels) are lines; marks are wider.
inline constexpr double kThinWidth = 3.8;
inline constexpr int kOrientations = 36;
inline constexpr double kPi = 3.14159265358979323846;
// Below this contrast to the background nothing counts as ink.
inline constexpr float kMinContrast = 0.06f;
// Ink mask: this share of the strongest ink near the position.
inline constexpr float kInkShare = 0.3f;
// Smallest mark, in pixels of full ink.
inline constexpr double kMinMarkMass = 4.0;
// A row or column through a mark ends where its ink falls to this share of the mark's.
inline constexpr float kChordEndShare = 0.08f;
// Rows and columns whose means lie this close (pixels) to their median agree.
inline constexpr double kChordAgreement = 0.2;
// ... and whose ends lie this evenly (pixels) about the centre.
inline constexpr double kChordSlack = 0.75;
// The chords may move a thin mark's symmetric centre by at most this much (pixels).
inline constexpr double kThinMarkRefine = 0.35;
// A row's ink past a mark at up to this share of the mark's is a gridline to take out.
inline constexpr float kLineLevelShare = 0.6f;
// A second background covers at least this share of the window ...
inline constexpr double kSecondBackgroundShare = 0.2;
// ... and lies at least this far from the first in luminance (0 to 255).
inline constexpr double kSecondBackgroundStep = 12.0;
// A pixel with more ink than the mark's model by this share of its contrast has something
// else drawn on it (a stroke, a label) and is left out of the fit.
inline constexpr double kExtraInkShare = 0.25;
// Next to such ink, or to a thin stroke, a pixel with more ink than the model by this share is
// its anti-aliased fringe and is left out too.
inline constexpr double kFringeShare = 0.04;
// Pixels of a piece beyond its core's level from the background by this share are of another
// colour (a black label on a coloured mark).
inline constexpr double kOtherColourShare = 0.3;
// ... when at least this many pixels of it are (a glyph's stroke, not a stray edge pixel).
inline constexpr std::size_t kOtherColourPixels = 6;
// A row or column whose luminance past the mark on both sides stays this far (0 to 255) from
// the background holds a straight gridline or axis.
inline constexpr double kStraightLineLevel = 4.0;
// A fitted model is taken when its misfit (squared, over the contrast squared and the pixels)
// stays below this ...
inline constexpr double kModelMisfit = 0.02;
// ... and when this many edge pixels' worth hold its centre along an axis.
inline constexpr double kModelSupport = 1.5;
// A shape fitted this closely is the mark's: no other is tried (on the benchmark's charts no
// later shape fitted better than one below 0.007).
inline constexpr double kCloseMisfit = kModelMisfit / 4;
// A plus's or an X's arm is at most this long (pixels); one running on farther is a line's.
inline constexpr double kThinArmLongest = 14.0;
// Where thin arms cross, the weakest of them holds at least this share of the strongest ink
// more than the directions between them do.
inline constexpr double kThinCrossingShare = 0.35;
// The arms of a mark of thin strokes are at most this share of their length wide.
inline constexpr double kThinArmShare = 0.6;
// Crossings this close (pixels) belong to one mark.
inline constexpr double kCrossingApart = 3.0;
// A mark whose ink is skewed this much along y, and at most half as much along x, is a
// triangle (one pointing up or down).
inline constexpr double kTriangleSkew = 0.25;

struct Vec {
    double x = 0;
    double y = 0;
};

inline double distanceSquared(Vec a, Vec b) {
    return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y);
}

inline double distance(Vec a, Vec b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

// The ink strength of a square of the picture around the position: 0 for background, up to 1
// for full contrast, with the noise floor taken off. The background is the window's most common
// colour; where a second colour covers a large part of the window too (a plot's wall below a
// white margin), each pixel takes the background of the side it lies on.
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
    // Bilinear between pixel centres; 0 outside the window. Inline: the searches for marks
    // take it hundreds of thousands of times a snap.
    float sample(Vec p) const {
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

    // The pixel's luminance and its background's (0 to 255), as drawn.
    float luma(int i, int j) const { return (*m_levels)[index(i, j)].luma; }
    float backgroundLuma(int i, int j) const { return (*m_levels)[index(i, j)].background; }
    // Whether the window holds two backgrounds.
    bool twoBackgrounds() const { return m_twoBackgrounds; }

private:
    struct Levels {
        float luma = 0;
        float background = 0;
    };
    std::size_t index(int i, int j) const {
        return std::size_t(j) * std::size_t(m_width) + std::size_t(i);
    }
    void takeSideBackgrounds(const std::vector<int> &counts,
                             const std::vector<std::array<long, 3>> &sums, std::size_t mode,
                             std::vector<Levels> &levels);

    int m_left = 0;
    int m_top = 0;
    int m_width = 0;
    int m_height = 0;
    bool m_twoBackgrounds = false;
    std::vector<float> m_ink;
    // Shared by the copies later stages make of the window.
    std::shared_ptr<const std::vector<Levels>> m_levels;
};

// The orientations strokes are looked for in, and the pixel offsets of each step along them.
struct OrientationTable {
    std::array<Vec, kOrientations> directions;
    std::array<std::array<std::array<int, 2>, kLineLength + 1>, kOrientations> steps{};
};

const OrientationTable &orientationTable();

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

struct MarkCandidate {
    Vec centre;
    double extent = 0; // farthest pixel centre from the centre
    float strength = 0;
    double nearestPixel = 0; // from the reading position
};

// Pixels of one connected piece of mark ink, as window indices.
using Pixels = std::vector<std::pair<int, int>>;

// A piece on a grid of its bounding box with a one-pixel border, for maps drawn over it.
struct PieceGrid {
    int minI = 0;
    int minJ = 0;
    int width = 0;
    int height = 0;
    std::vector<int> cells;
    int &at(int x, int y) { return cells[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
};
// The grid of piece (not empty) with value in the cells of its pixels and 0 elsewhere.
PieceGrid pieceGrid(const Pixels &piece, int value);

// Grows one piece of mark ink (not line) from (i0, j0), marking it in seen.
Pixels floodMark(const StrokeMap &strokes, std::vector<char> &seen, int width, int height, int i0,
                 int j0);

// Touching marks make one piece; its distance-to-edge map has one summit per mark. Splits the
// piece between summits that lie farther apart than their own depth.
std::vector<Pixels> splitTouching(const Pixels &piece);

// Where thin strokes cross, a small piece between them is left over that is not line in any
// one direction; unlike a mark it is bordered by line all round rather than by background.
bool isStrokeJunction(const StrokeMap &strokes, const Pixels &pixels, std::vector<char> &member,
                      int width, int height);

// The ink-weighted centre, extent, peak and distance from the position of a piece; empty when
// it holds less ink than the smallest mark.
std::optional<MarkCandidate> describeMark(const InkWindow &ink, const Pixels &pixels,
                                          float strongest, Vec position);

// How much of the ink around c coincides with its own mirror image through c, for c on the
// half-pixel grid (c = half / 2), where every pixel centre mirrors onto a pixel centre. A
// point-symmetric mark (square, circle, cross) coincides fully at its centre and loses overlap
// in proportion to the distance from it, at a rate set by its outline: the overlap is a tent
// whose apex is the centre. A stroke or mark touching it changes the slope on its side but not
// where the apex is.
double symmetry(const InkWindow &ink, int halfX, int halfY, double radius);

// The apex of a tent sampled at five points half a pixel apart (s[2] the largest): where the
// straight line through the two samples left of the apex meets the one through the two right
// of it, as an offset from s[2] in pixels. The apex lies within half a pixel of the largest
// sample; which two samples lie on its left depends on which side it is.
double tentApex(const std::array<double, 5> &s);

// The ink a mark's centre is found from: its own pixels and the faint or line pixels next to
// them (its anti-aliased edge, with whatever is drawn there), without the strokes farther off
// and without other marks.
InkWindow markOnly(const InkWindow &ink, const StrokeMap &strokes, const Pixels &part);

// The centre of the mark: the half-pixel place of greatest symmetry near the rough centre,
// then the apex of the symmetry tent through it along x and along y.
Vec markCentre(const InkWindow &markInk, const MarkCandidate &mark);

// A gridline or axis along a row (or column) through a mark adds its ink to the mark's edge
// pixels in that row, and to every column's end when it runs along the mark's top or bottom.
// Where the row's ink goes on at the same level well past the mark on both sides, that level
// is taken back out of the row near the mark: a pixel a * mark + (1 - a) * line shows a as the
// mark's share again, and the line alone shows nothing.
InkWindow withoutStraightLines(const InkWindow &ink, Vec start, double extent, float strength);

// The centre of a mark from its rows and columns: a row through a mark symmetric about a
// vertical axis has its ink-weighted mean on that axis, whatever the shape and however its
// edges are anti-aliased, and likewise a column. A row whose ink runs on into a stroke beyond
// the mark says nothing, and one whose ends lie unevenly about the others' has a stroke in it.
// Where strokes join a mark from one side along most of its width (a series' line falling
// away on both sides of a peak), the clean opposite edge and half the mark's size across give
// the centre, as spreadsheet markers are as high as they are wide.
// Starts from start and returns where the rows and columns agree.
Vec chordCentre(const InkWindow &ink, const StrokeMap &strokes, double extent, float strength,
                Vec start);

// The shapes marks are drawn in, as a model to fit to the pixels.
enum class MarkShape { Square, Circle, Diamond, TriangleUp, TriangleDown, Plus, Cross };

struct MarkModel {
    MarkShape shape = MarkShape::Square;
    Vec centre;        // the centre of its bounding square
    double half = 0;   // half the side, the radius, half the diagonal, or an arm's length
    double stroke = 0; // half the width of a plus's or a cross's arms, or of an outline
    bool open = false; // a filled shape's outline only, half on its middle line
};

// The share of the pixel centred at p that the model covers, anti-aliased like a painter does.
double markCoverage(const MarkModel &model, Vec p);

struct MarkFit {
    MarkModel model;
    double misfit = 0;
    std::array<double, 2> support{}; // along x and y
};

// The model of the mark whose rough centre is start, fitted in least squares to the
// luminance of the pixels around it over their backgrounds: the shape (filled ones for a filled
// mark, a plus or a cross for one of thin strokes, else the outline of a filled shape, as an
// unfilled marker) and its size from its clean parts, the
// centre to a hundredth of a pixel. Strokes, labels and marks touching it are left out where
// they put more ink than the model draws.
// With only, that shape alone is tried, filled and as an outline.
std::optional<MarkFit> fitMarkModel(const InkWindow &ink, const StrokeMap &strokes,
                                    const Pixels &part, double extent, float strength, Vec start,
                                    bool filled, std::optional<MarkShape> only = std::nullopt);

// A piece's own ink: its pixels and the faint ones next to them (its anti-aliased edge).
InkWindow pieceInk(const InkWindow &ink, const StrokeMap &strokes, const Pixels &part);

// Whether the ink of a mark (as pieceInk leaves it) is a triangle, and which way it points:
// even across but heaped towards one side along y.
std::optional<MarkShape> triangleShape(const InkWindow &markInk, Vec centre, double extent);

// A triangle is drawn centred on its bounding box, off its ink's centroid towards the apex: that
// centre from the ink's spread, for when no model fits it.
Vec triangleCentre(const InkWindow &markInk, Vec centre, double extent, float strength,
                   MarkShape shape);

// The places within the radius of the position where four short thin arms cross as in a plus
// or an X, nearest first, each with its arms' length and stroke measured from those that end
// (a series line may run on from the others).
std::vector<MarkModel> findCrossings(const InkWindow &ink, float strongest, Vec position,
                                     double radius);

// The centre of the mark of thin strokes nearest the position among the crossings: of those
// about as near, the one whose model fits best, where one fits; more closely where the ink
// found near the position is a filled mark (beside).
std::optional<Vec> thinMarkCentre(const InkWindow &ink, const StrokeMap &strokes,
                                  const std::vector<MarkModel> &crossings, bool beside);

// The model of a mark of thin strokes refined from start, in least squares as fitMarkModel
// does, the lines and gridlines through it left out where they put more ink than it draws.
MarkFit fitThinMark(const InkWindow &ink, const StrokeMap &strokes, const MarkModel &start);

// Whether nothing but the mark's own piece is drawn near it, on one background: there its
// symmetry and chords place it exactly and no model is needed.
bool standsAlone(const InkWindow &ink, const StrokeMap &strokes, const Pixels &part, Vec centre,
                 double extent);

// The centre of a mark found roughly at mark.centre: kept where the mark stands alone, else the
// fitted model's where the model fits and stays within the mark's own extent of it.
Vec modelledCentre(const InkWindow &ink, const StrokeMap &strokes, const Pixels &part,
                   const MarkCandidate &mark, bool filled);

// The centre line of the stroke through line pixel (i, j), straight across from the position:
// the ink-weighted mean across a short stretch of the stroke around the position, its
// direction refined from the same stretch.
Vec lineCentre(const InkWindow &ink, const StrokeMap &strokes, int i, int j, Vec position);

} // namespace picture::raster_snap

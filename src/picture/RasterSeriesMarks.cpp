// SPDX-License-Identifier: GPL-3.0-or-later
// Finding the marks of one colour on a raster: compact pieces of the colour, and the bodies
// thicker than the line that joins them, each centred by the snap that S uses.
#include "picture/RasterSnap.h"
#include "picture/SeriesInkMap.h"
#include "picture/Twips.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace picture {

namespace {

// A pixel belongs to the mask from this share of the colour upwards, exactly half included;
// fainter edge pixels still count when centreOf weighs the box around a piece.
constexpr float kMarkShare = 0.5f;
// Larger pieces are no marks.
constexpr int kLargestMark = 40;

// A connected set of mask pixels with its bounding box, whose right and bottom are inclusive, so a
// single pixel is 1 wide and 1 high.
struct Piece {
    // Each index is row times map width plus column, held as an int, so the map's pixel count must
    // fit one.
    std::vector<int> pixels; // map indexes
    int left = 0, top = 0, right = 0, bottom = 0;
    int width() const { return right - left + 1; }
    int height() const { return bottom - top + 1; }
};

// Turns the map into a yes/no mask, measures how deep each mask pixel lies, and splits the mask
// into connected pieces. Pieces too long or sparse for a mark count as strokes and tell how thick
// the line is; that thickness then decides which compact pieces are marks and where a stroke
// swells into one. Whatever passes must still be confirmed by the snap in centreOf.
class MarkFinder {
public:
    MarkFinder(const QImage &picture, const SeriesInkMap &map, const std::atomic_bool *stop)
        : m_picture(picture), m_map(map), m_stop(stop), m_w(map.width()), m_h(map.height()) {
        m_mask.resize(std::size_t(m_w) * std::size_t(m_h));
        for (int j = 0; j < m_h; ++j) {
            for (int i = 0; i < m_w; ++i) {
                m_mask[index(i, j)] = map.at(i, j) >= kMarkShare;
            }
        }
        // Needs the finished mask; deepest and coresOf read the distances later.
        computeDistances();
    }

    std::vector<QPointF> find() {
        std::vector<Piece> pieces = splitPieces();
        std::vector<Piece> compact, strokes;
        for (Piece &piece : pieces) {
            (isCompactShape(piece) ? compact : strokes).push_back(std::move(piece));
        }
        // The stroke a line is drawn with, from its columns; marks are thicker.
        std::vector<int> extents;
        for (const Piece &piece : strokes) {
            columnExtents(piece, extents);
        }
        std::vector<QPointF> marks;
        // Every stroke piece gives at least one extent, so this means there are no strokes. With
        // no thickness to compare against, each compact piece goes straight to the snap.
        if (extents.empty()) {
            for (const Piece &piece : compact) {
                if (const auto centre = centreOf(piece)) {
                    marks.push_back(*centre);
                }
            }
            return marks;
        }
        // The median keeps steep parts and markers, whose columns are long, from inflating the
        // stroke. For an even count it is the upper middle value: 2, 3, 3, 9 gives 3.
        std::nth_element(extents.begin(), extents.begin() + std::ptrdiff_t(extents.size() / 2),
                         extents.end());
        const int stroke = extents[extents.size() / 2];
        // The greatest depth inside a straight stroke this thick: 2 for a stroke of 3 or 4 pixels.
        // Anything deeper is thicker than the line.
        const int ridge = (stroke + 1) / 2;
        for (const Piece &piece : compact) {
            // Beside strokes, a compact piece may be just a dash or a scrap of line. With a stroke
            // of 3 it must hold a full 5 by 5 block, which gives depth 3, or measure at least 9
            // both ways, which lets in hollow marks whose outline is no thicker than the line.
            const bool solid = deepest(piece) >= ridge + 1;
            const bool open = std::min(piece.width(), piece.height()) >= 2 * stroke + 3;
            if (solid || open) {
                if (const auto centre = centreOf(piece)) {
                    marks.push_back(*centre);
                }
            }
        }
        for (const Piece &piece : strokes) {
            // Looked at once per stroke piece. A stop drops the marks already found, so the caller
            // gets the same empty list as when there are none.
            if (m_stop != nullptr && m_stop->load(std::memory_order_relaxed)) {
                return {};
            }
            for (const Piece &core : coresOf(piece, ridge + 1)) {
                if (const auto centre = centreOf(grown(core, ridge + 1))) {
                    marks.push_back(*centre);
                }
            }
        }
        return marks;
    }

private:
    std::size_t index(int i, int j) const {
        return std::size_t(j) * std::size_t(m_w) + std::size_t(i);
    }

    void computeDistances() {
        // Chessboard distance to the nearest pixel outside the mask, in two passes.
        m_distance.assign(m_mask.size(), 0);
        const int far = m_w + m_h;
        // Outside the map counts as outside the mask, so a mask pixel on the border has distance
        // 1.
        auto d = [&](int i, int j) -> int {
            return i < 0 || j < 0 || i >= m_w || j >= m_h ? 0 : m_distance[index(i, j)];
        };
        // This pass takes in the neighbours above and to the left, already final for its
        // direction; the second runs backwards for the other side and keeps the smaller value.
        // Both scan orders matter.
        for (int j = 0; j < m_h; ++j) {
            for (int i = 0; i < m_w; ++i) {
                if (!m_mask[index(i, j)]) {
                    continue;
                }
                const int v =
                    std::min({d(i - 1, j), d(i - 1, j - 1), d(i, j - 1), d(i + 1, j - 1)});
                m_distance[index(i, j)] = std::min(far, v + 1);
            }
        }
        for (int j = m_h - 1; j >= 0; --j) {
            for (int i = m_w - 1; i >= 0; --i) {
                if (!m_mask[index(i, j)]) {
                    continue;
                }
                const int v =
                    std::min({d(i + 1, j), d(i + 1, j + 1), d(i, j + 1), d(i - 1, j + 1)});
                m_distance[index(i, j)] = std::min(m_distance[index(i, j)], v + 1);
            }
        }
    }

    // The 8-connected pieces of pixels that pass keep.
    template <class Keep> std::vector<Piece> piecesOf(const std::vector<int> &seeds, Keep keep) {
        std::vector<Piece> pieces;
        // Covers the whole map, so each call costs the map's area however few seeds it gets. Seeds
        // only say where a flood may start; keep decides how far it spreads.
        std::vector<char> seen(m_mask.size(), 0);
        std::vector<int> stack;
        for (int start : seeds) {
            if (seen[std::size_t(start)] || !keep(start)) {
                continue;
            }
            Piece piece;
            piece.left = piece.right = start % m_w;
            piece.top = piece.bottom = start / m_w;
            stack.push_back(start);
            seen[std::size_t(start)] = 1;
            while (!stack.empty()) {
                const int n = stack.back();
                stack.pop_back();
                piece.pixels.push_back(n);
                const int i = n % m_w, j = n / m_w;
                piece.left = std::min(piece.left, i);
                piece.right = std::max(piece.right, i);
                piece.top = std::min(piece.top, j);
                piece.bottom = std::max(piece.bottom, j);
                for (int dj = -1; dj <= 1; ++dj) {
                    for (int di = -1; di <= 1; ++di) {
                        const int ni = i + di, nj = j + dj;
                        if (ni < 0 || nj < 0 || ni >= m_w || nj >= m_h) {
                            continue;
                        }
                        const int m = nj * m_w + ni;
                        if (!seen[std::size_t(m)] && keep(m)) {
                            // Marked when pushed, not when popped, so no pixel enters the stack
                            // twice.
                            seen[std::size_t(m)] = 1;
                            stack.push_back(m);
                        }
                    }
                }
            }
            pieces.push_back(std::move(piece));
        }
        return pieces;
    }

    std::vector<Piece> splitPieces() {
        std::vector<int> all;
        for (std::size_t n = 0; n < m_mask.size(); ++n) {
            if (m_mask[n]) {
                all.push_back(int(n));
            }
        }
        return piecesOf(all, [&](int n) { return bool(m_mask[std::size_t(n)]); });
    }

    static bool isCompactShape(const Piece &piece) {
        const int w = piece.width(), h = piece.height();
        // The fill test turns away thin slanted lines, whose box may be square: a one-pixel
        // diagonal across 10 by 10 fills 0.1 of it, while a one-pixel square outline of 9 by 9
        // fills 32 of 81.
        return w <= kLargestMark && h <= kLargestMark && std::max(w, h) <= 2 * std::min(w, h) &&
               double(piece.pixels.size()) >= 0.2 * w * h && std::min(w, h) >= 2;
    }

    void columnExtents(const Piece &piece, std::vector<int> &extents) const {
        for (int i = piece.left; i <= piece.right; ++i) {
            int run = 0;
            // The extra row closes a run that reaches the piece's bottom; the row test comes
            // first, so the mask is not read there. Runs come from the mask within the box,
            // including those of another piece lying in it.
            for (int j = piece.top; j <= piece.bottom + 1; ++j) {
                if (j <= piece.bottom && m_mask[index(i, j)]) {
                    ++run;
                } else if (run > 0) {
                    extents.push_back(run);
                    run = 0;
                }
            }
        }
    }

    int deepest(const Piece &piece) const {
        int most = 0;
        for (int n : piece.pixels) {
            most = std::max(most, int(m_distance[std::size_t(n)]));
        }
        return most;
    }

    std::vector<Piece> coresOf(const Piece &piece, int depth) {
        std::vector<Piece> cores =
            piecesOf(piece.pixels, [&](int n) { return m_distance[std::size_t(n)] >= depth; });
        // A core stretched along the line is where strokes run together, not a mark.
        cores.erase(std::remove_if(cores.begin(), cores.end(),
                                   [](const Piece &core) {
                                       const int w = core.width(), h = core.height();
                                       // The added 2 gives slack to tiny cores: one pixel high, a
                                       // core may be 4 wide but not 5.
                                       return std::max(w, h) > 2 * std::min(w, h) + 2 ||
                                              std::max(w, h) > kLargestMark;
                                   }),
                    cores.end());
        return cores;
    }

    // A core with the mask around it as far as depth reaches: the mark it is the middle of.
    Piece grown(const Piece &core, int depth) const {
        // Only the box is set, which is all centreOf reads. With depth 3, a 9-pixel square has a
        // 5-pixel core, and growing it gives 11, one pixel beyond the square on each side.
        Piece mark;
        mark.left = std::max(0, core.left - depth);
        mark.top = std::max(0, core.top - depth);
        mark.right = std::min(m_w - 1, core.right + depth);
        mark.bottom = std::min(m_h - 1, core.bottom + depth);
        return mark;
    }

    // The mark's centre as a snap finds it; empty when the snap sees no mark there (a blot
    // of compression on the line, the line's own bend).
    std::optional<QPointF> centreOf(const Piece &piece) const {
        // The share-weighted centre of the piece's box and its fringe: where the snap starts.
        double weight = 0, sx = 0, sy = 0;
        for (int j = piece.top - 1; j <= piece.bottom + 1; ++j) {
            for (int i = piece.left - 1; i <= piece.right + 1; ++i) {
                // A negative share counts as none, so it cannot push the guess away from the ink.
                // The box holds at least one mask pixel, so weight is never zero below.
                const double s = std::max(0.0f, m_map.at(i, j));
                weight += s;
                sx += s * (i + 0.5);
                sy += s * (j + 0.5);
            }
        }
        const QPointF guess(m_map.left() + sx / weight, m_map.top() + sy / weight);
        // Half the longer side plus 2 pixels, in picture pixels, while the position passed with it
        // is in twips.
        const double radius = 0.5 * std::max(piece.width(), piece.height()) + 2;
        const std::optional<RasterSnap> snap =
            snapRaster(m_picture, guess * kTwipsPerPixel, radius);
        if (snap && snap->target == RasterSnap::Target::Mark) {
            const QPointF centre = snap->positionTwips / kTwipsPerPixel;
            const QRectF box(m_map.left() + piece.left - 1, m_map.top() + piece.top - 1,
                             piece.width() + 2, piece.height() + 2);
            // The snap may settle on a neighbouring mark within its radius; a centre more than a
            // pixel outside this piece's box is not this piece's.
            if (box.contains(centre)) {
                return centre;
            }
        }
        return std::nullopt;
    }

    const QImage &m_picture;
    const SeriesInkMap &m_map;
    const std::atomic_bool *m_stop;
    int m_w;
    int m_h;
    std::vector<char> m_mask;
    // Chessboard distance per pixel, 0 outside the mask.
    std::vector<int> m_distance;
};

} // namespace

// Centres are in picture pixels, compact pieces before the marks on strokes, not sorted by
// position. A null stop means the search runs to its end.
std::vector<QPointF> findRasterMarks(const QImage &picture, const SeriesInkMap &map,
                                     const std::atomic_bool *stop) {
    MarkFinder finder(picture, map, stop);
    return finder.find();
}

} // namespace picture

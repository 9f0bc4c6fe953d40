// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/RasterSnap.h"

#include "picture/Twips.h"
#include "picture/raster_snap/RasterSnapStages.h"

#include <QImage>
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace picture {

using namespace raster_snap;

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
    Pixels bestPart;
    bool bestFilled = false;
    double bestDistance = 0;
    std::vector<char> seen(std::size_t(ink.width()) * std::size_t(ink.height()), 0);
    std::vector<char> member(seen.size(), 0);
    // Whether any ink near the position is not a long line's: without it no thin mark's arm
    // ends there (lines alone), and no crossing needs looking for.
    bool markInk = false;
    for (int j = 0; j < ink.height(); ++j) {
        for (int i = 0; i < ink.width(); ++i) {
            const std::size_t n = std::size_t(j) * std::size_t(ink.width()) + std::size_t(i);
            if (seen[n] || !strokes.isInk(i, j) || strokes.isLine(i, j) ||
                distanceSquared(ink.centreOf(i, j), position) > radiusPixels * radiusPixels) {
                continue;
            }
            markInk = true;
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
                    chordCentre(clean, strokes, mark->extent, mark->strength, symmetric);
                // A mark of thin strokes (a cross) has rows of separate pieces and a stroke
                // through its middle spoils most of them: there the chords only refine what its
                // symmetry says.
                mark->centre =
                    filled || distance(chords, symmetric) <= kThinMarkRefine ? chords : symmetric;
                const double d = distance(mark->centre, position);
                if (!best || d < bestDistance) {
                    best = mark;
                    bestPart = part;
                    bestFilled = filled;
                    bestDistance = d;
                }
            }
        }
    }
    // A line through a mark of thin strokes makes line of the arms along it, so its pieces are
    // fragments, or nothing where the middle is left between lines; where thin arms cross near
    // the position, that crossing is the mark.
    const bool clean = best && standsAlone(ink, strokes, bestPart, best->centre, best->extent);
    if (!clean && markInk) {
        // A filled piece is the middle of such a mark (a thick line through it) or a mark of
        // its own: only its own place is looked at.
        const std::vector<MarkModel> crossings =
            best && bestFilled ? findCrossings(ink, strongest, best->centre, best->extent + 3)
                               : findCrossings(ink, strongest, position, radiusPixels);
        if (!crossings.empty() && (!best || distance(crossings.front().centre, position) <=
                                                bestDistance + best->extent + 1)) {
            if (const std::optional<Vec> centre =
                    thinMarkCentre(ink, strokes, crossings, best && bestFilled)) {
                return RasterSnap{QPointF(centre->x * kTwipsPerPixel, centre->y * kTwipsPerPixel),
                                  RasterSnap::Target::Mark};
            }
        }
    }
    if (best) {
        best->centre = modelledCentre(ink, strokes, bestPart, *best, bestFilled);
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

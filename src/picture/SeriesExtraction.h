// SPDX-License-Identifier: GPL-3.0-or-later
// Automatic extraction of a whole series by its colour: the points of a line and the centres of
// the marks drawn in one colour, from a raster's pixels or from what a vector picture draws.
// Pure functions of (picture or drawing, query) with no widget; positions are picture pixels of
// the continuous frame (pixel i spans i to i + 1; twips are 15 times these).
#pragma once

#include "picture/PictureDocument.h"

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QRgb>
#include <atomic>
#include <optional>
#include <vector>

namespace picture {

// More candidates than this are refused: the colour is the background's, or the area is a
// filled one.
inline constexpr std::size_t kMostSeriesCandidates = 100000;

struct SeriesQuery {
    QRgb colour = 0;
    // The largest CIE76 difference from a blend of the colour and the background that counts.
    double tolerance = 25;
    // Where to look, in picture pixels; an empty rectangle means the whole picture.
    QRectF area;
    bool lines = true;
    bool markers = false;
    // Line samples every stepPixels along X, at stepOrigin + k * stepPixels; 0 takes every
    // pixel column of a raster and every vertex of a vector path.
    double stepPixels = 0;
    double stepOrigin = 0;
    // A point on the line to start following it from (where the colour was picked); without one
    // the longest trace is followed.
    std::optional<QPointF> seed;
    // The longest gap along X a line is followed across (dashes, a crossing series).
    double longestGapPixels = 40;
};

enum class SeriesRefusal {
    AreaOutsidePicture,
    NothingOfColour,
    TooManyCandidates,
    Cancelled,
};

struct SeriesPoints {
    std::vector<QPointF> line;    // along the line, left to right
    std::vector<QPointF> markers; // by X
    std::optional<SeriesRefusal> refusal;
    bool empty() const { return line.empty() && markers.empty(); }
};

// The area a query looks at on a picture of size, clipped to it; empty when they do not meet.
QRectF seriesArea(const SeriesQuery &query, QSizeF pictureSize);

// A raster's line and marks. stop, when given and turned true, ends the work early with the
// refusal Cancelled.
SeriesPoints extractRasterSeries(const QImage &picture, const SeriesQuery &query,
                                 const std::atomic_bool *stop = nullptr);

// A vector picture's paths stroked in the colour (their vertices, or samples along them at the
// step) and the centres of its small closed shapes in the colour, exactly as drawn.
SeriesPoints extractVectorSeries(const VectorFeatures &features, QSizeF pictureSize,
                                 const SeriesQuery &query);

// Either, as the document is.
SeriesPoints extractSeries(const PictureDocument &document, const SeriesQuery &query,
                           const std::atomic_bool *stop = nullptr);

// Every point in X order: the line in its order along X, the markers merged in by X.
std::vector<QPointF> seriesInXOrder(const SeriesPoints &points);

// Samples a polyline at x = origin + k * step by linear interpolation along it, each crossing
// once, in the polyline's order.
std::vector<QPointF> sampleAlongX(const std::vector<QPointF> &polyline, double step, double origin);

// The colour a series drawn near position (picture pixels) is drawn in: a vector picture's
// nearest stroked or filled shape within radius, a raster's most inked pixel there.
std::optional<QRgb> seriesColourNear(const PictureDocument &document, QPointF position,
                                     double radius = 4);

} // namespace picture

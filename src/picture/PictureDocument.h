// SPDX-License-Identifier: GPL-3.0-or-later
// A loaded picture of any kind, as the view, the loupe and snapping see it: its size, any part
// of it drawn at any scale, and the exact points a vector picture draws.
#pragma once

#include <QImage>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QRgb>
#include <QSize>
#include <atomic>
#include <memory>
#include <vector>

class QPainter;

namespace picture {

// One primitive a vector picture draws, recorded as it is drawn (by the metafile core, or by the
// recording paint device under the SVG and PDF renderers), in picture pixels of the continuous
// frame (pixel i spans i to i + 1; a twip is 1/15 of that unit), exactly as the file's own
// coordinates map.
struct DrawnShape {
    enum class Kind { Line, Polyline, Polygon, Rectangle, Ellipse, Path, Text };
    Kind kind = Kind::Polyline;
    // The figures drawn: one list of vertices each (a path's subpaths; curves by their
    // flattened points, with their end points exact). A rectangle or an ellipse has one figure
    // of its corners or outline points; its exact defining box is `bounds`.
    std::vector<std::vector<QPointF>> figures;
    QRectF bounds;        // exact box of the shape (an ellipse's or rectangle's own box)
    bool closed = false;  // every figure is a closed outline
    bool stroked = false; // drawn with a pen
    bool filled = false;  // drawn with a brush
    QRgb pen = 0;         // pen colour (ARGB) when stroked
    QRgb brush = 0;       // brush colour (ARGB) when filled
    double penWidth = 0;  // in picture pixels; 0 is a cosmetic one-pixel pen
    int object = 0;       // the drawn object it came from (a record, an element, a call):
                          // primitives of one object share it; objects count up as drawn
};

// What a vector picture draws. Exact: taken from the file's own coordinates as mapped.
struct VectorFeatures {
    std::vector<QPointF> vertices;      // every vertex of the lines and outlines drawn
    std::vector<QPointF> markerCentres; // centres of small closed shapes (at most 20 px a side)
    std::vector<DrawnShape> shapes;     // every primitive, in drawing order, with its colours
    bool empty() const { return vertices.empty() && markerCentres.empty() && shapes.empty(); }
};

class PictureDocument {
public:
    virtual ~PictureDocument() = default;

    // The picture at 100 %: a raster's own pixels, a vector kind rendered at its natural size
    // (96 dpi). Its size is the picture's size in picture pixels.
    virtual const QImage &image() const = 0;
    QSize size() const { return image().size(); }

    // True for kinds that draw themselves again at any scale (metafiles, SVG, PDF pages).
    virtual bool isVector() const = 0;

    // Draws the part `source` (picture pixels) into `target` (the painter's logical
    // coordinates), at the scale target/source. A raster draws sharp squares when magnifying
    // and smooths when reducing; a vector kind renders itself again at that scale.
    virtual void draw(QPainter &painter, const QRectF &target, const QRectF &source) const = 0;

    // The picture scaled by (scaleX, scaleY) from 100 %, only the device pixels `pixels` of that
    // scaled picture, on white: what the view's tile cache keeps. By default drawn through
    // draw(); a kind with a renderer of its own renders the part directly. Once `stop` is set
    // (by a view that no longer needs the render, from another thread) the render may end
    // early and return a null image; it may be called from any thread.
    virtual QImage renderPart(double scaleX, double scaleY, const QRect &pixels,
                              const std::atomic_bool *stop = nullptr) const;

    // What the picture draws, for snapping to it; empty for rasters.
    virtual const VectorFeatures &vectorFeatures() const;
};

using PictureDocumentPtr = std::shared_ptr<const PictureDocument>;

// A bitmap picture: BMP, ICO, JPEG, GIF, PNG, TIFF, WebP or a clipboard image.
class RasterDocument final : public PictureDocument {
public:
    explicit RasterDocument(QImage image) : m_image(std::move(image)) {}
    const QImage &image() const override { return m_image; }
    bool isVector() const override { return false; }
    void draw(QPainter &painter, const QRectF &target, const QRectF &source) const override;

private:
    QImage m_image;
};

} // namespace picture

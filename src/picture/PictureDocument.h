// SPDX-License-Identifier: GPL-3.0-or-later
// A loaded picture of any kind, as the view, the loupe and snapping see it: its size, any part
// of it drawn at any scale, and the exact points a vector picture draws.
#pragma once

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <memory>
#include <vector>

class QPainter;

namespace picture {

// What a vector picture draws, in picture pixels of the continuous frame (pixel i spans i to
// i + 1; a twip is 1/15 of that unit). Exact: taken from the file's own coordinates as mapped.
struct VectorFeatures {
    std::vector<QPointF> vertices;      // every vertex of the lines and outlines drawn
    std::vector<QPointF> markerCentres; // centres of small closed shapes (at most 20 px a side)
    bool empty() const { return vertices.empty() && markerCentres.empty(); }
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

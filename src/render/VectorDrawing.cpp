// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/VectorDrawing.h"

#include "picture/VectorTileCache.h"

namespace render {

namespace {

// Turns a VectorDrawing into a picture document held in this process. documentOf draws the 100 %
// image first and builds the document only if that succeeds; the constructor then records the
// features, and later zoomed parts are drawn afresh from the kept drawing.
class DrawingDocument final : public picture::PictureDocument {
public:
    DrawingDocument(VectorDrawingPtr drawing, QImage image)
        : m_drawing(std::move(drawing)), m_image(std::move(image)),
          m_features(m_drawing->recordFeatures()) {}

    const QImage &image() const override { return m_image; }
    bool isVector() const override { return true; }
    const picture::VectorFeatures &vectorFeatures() const override { return m_features; }

    void draw(QPainter &painter, const QRectF &target, const QRectF &source) const override {
        picture::VectorTileCache::drawOnce(painter, target, source, *this);
    }

    // pixels is in scaled coordinates: at scale 2, a rectangle starting at (100, 50) puts the 100
    // % point (50, 25) at the tile's top left. A null image means the allocation failed or the
    // drawing failed or was stopped.
    QImage renderPart(double scaleX, double scaleY, const QRect &pixels,
                      const std::atomic_bool *stop = nullptr) const override {
        QImage tile(pixels.size(), QImage::Format_RGB32);
        if (tile.isNull() || !m_drawing->renderInto(tile, scaleX, scaleY, pixels.topLeft(), stop)) {
            return QImage();
        }
        return tile;
    }

private:
    // Must stay declared before m_features, whose initializer calls through this member after the
    // constructor's parameter has been moved from.
    VectorDrawingPtr m_drawing;
    QImage m_image;
    picture::VectorFeatures m_features; // recorded once, in the 100 % frame the image is drawn in
};

} // namespace

std::optional<picture::PictureRefused> renderNatural(const VectorDrawing &drawing, QImage &image) {
    if (image.isNull()) {
        return picture::refusedAsTooLarge();
    }
    if (!drawing.renderInto(image, 1, 1, QPoint(0, 0))) {
        return picture::PictureRefused{picture::PictureRefusal::Malformed,
                                       QStringLiteral("damaged page")};
    }
    return std::nullopt;
}

// drawing must not be null, as it is dereferenced at once.
picture::PictureDocumentPtr documentOf(VectorDrawingPtr drawing,
                                       std::optional<picture::PictureRefused> *refused) {
    QImage image(drawing->size(), QImage::Format_RGB32);
    std::optional<picture::PictureRefused> why = renderNatural(*drawing, image);
    // Written on success too, which clears an earlier refusal.
    if (refused != nullptr) {
        *refused = why;
    }
    if (why) {
        return nullptr;
    }
    return std::make_shared<DrawingDocument>(std::move(drawing), std::move(image));
}

} // namespace render

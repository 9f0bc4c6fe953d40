// SPDX-License-Identifier: GPL-3.0-or-later
// A vector picture as the render process holds it: its size at 100 %, any part of it drawn at
// any scale into an image given (so the pixels can land straight in a shared buffer), and what
// it draws. Held without an image of its own.
#pragma once

#include "picture/PictureDocument.h"
#include "picture/PictureRefusal.h"

#include <QImage>
#include <QPoint>
#include <QSize>
#include <atomic>
#include <memory>
#include <optional>

namespace render {

class VectorDrawing {
public:
    virtual ~VectorDrawing() = default;
    // The picture's size at 100 % (96 dpi), in pixels.
    virtual QSize size() const = 0;
    // Draws the picture scaled by (scaleX, scaleY) from 100 % into into (RGB32), whose top
    // left is the scaled picture's device pixel origin, on white. False when it could not be
    // drawn or stopped once stop was set.
    virtual bool renderInto(QImage &into, double scaleX, double scaleY, const QPoint &origin,
                            const std::atomic_bool *stop = nullptr) const = 0;
    // What the picture draws at 100 %, recorded once for each call.
    virtual picture::VectorFeatures recordFeatures() const = 0;
};

using VectorDrawingPtr = std::shared_ptr<const VectorDrawing>;

// Draws the whole picture at 100 % into image, made by the caller at the drawing's size: the
// refusal when it cannot (TooLarge when image is null, memory having run short).
std::optional<picture::PictureRefused> renderNatural(const VectorDrawing &drawing, QImage &image);

// The drawing as a picture document in this process: its 100 % image rendered once and its
// features recorded once; null and the refusal in refused when it cannot be drawn.
picture::PictureDocumentPtr documentOf(VectorDrawingPtr drawing,
                                       std::optional<picture::PictureRefused> *refused = nullptr);

} // namespace render

// SPDX-License-Identifier: GPL-3.0-or-later
// A metafile as a picture document, for both kinds: its drawing at 100 %, what it draws for
// snapping, and any part rendered again at any scale by playing its records once more.
#pragma once

#include "picture/PictureDocument.h"

#include <QImage>
#include <atomic>

namespace picture::metafile {

class MetafileDocument : public PictureDocument {
public:
    const QImage &image() const final { return m_image; }
    bool isVector() const final { return true; }
    const VectorFeatures &vectorFeatures() const final { return m_features; }
    // Played straight into a white part, ending (null) at its next piece of work once `stop`
    // is set.
    QImage renderPart(double scaleX, double scaleY, const QRect &pixels,
                      const std::atomic_bool *stop = nullptr) const final;

protected:
    MetafileDocument() = default;
    MetafileDocument(QImage image, VectorFeatures features)
        : m_image(std::move(image)), m_features(std::move(features)) {}

    // Plays the picture scaled by (scaleX, scaleY) from 100 % onto `painter`, whose (0, 0) is
    // the scaled picture's pixel pixels.topLeft(), drawing into pixels.size() only; false when
    // `stop` ended it.
    virtual bool playPart(QPainter &painter, double scaleX, double scaleY, const QRect &pixels,
                          const std::atomic_bool *stop) const = 0;

    QImage m_image;
    VectorFeatures m_features;
};

} // namespace picture::metafile

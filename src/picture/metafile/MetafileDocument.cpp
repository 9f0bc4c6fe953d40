// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/metafile/MetafileDocument.h"

#include <QPainter>

namespace picture::metafile {

// Renders one part by playing the records onto a fresh white image, and gives it back only when
// playback was not stopped.
QImage MetafileDocument::renderPart(double scaleX, double scaleY, const QRect &pixels,
                                    const std::atomic_bool *stop) const {
    // Written as a negated test so that a NaN scale is refused too.
    if (!(scaleX > 0 && scaleY > 0)) {
        return QImage();
    }
    QImage part(pixels.size(), QImage::Format_RGB32);
    if (part.isNull()) {
        return part;
    }
    part.fill(Qt::white);
    QPainter painter(&part);
    const bool whole = playPart(painter, scaleX, scaleY, pixels, stop);
    painter.end();
    return whole ? part : QImage();
}

} // namespace picture::metafile

// SPDX-License-Identifier: GPL-3.0-or-later
// Makes a safe copy of an SVG file for Qt SVG to draw: inflated if compressed (within a cap),
// checked as XML, with every reference to anything outside the file and every animation
// removed.
#pragma once

#include "picture/PictureLimits.h"
#include "picture/PictureRefusal.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

namespace picture {

struct SanitizedSvg {
    QByteArray xml; // plain XML with only internal references, for QSvgRenderer
    std::optional<PictureRefused> refused; // none when xml is usable
    // The root element's own attributes, which decide the natural size.
    QString width;
    QString height;
    QString viewBox;
    QString preserveAspectRatio;
    int removedReferences = 0; // external links and unusable embedded data left out
};

// True for a gzip stream (an SVGZ file).
bool isGzip(QByteArrayView bytes);

// The XML of an SVG or SVGZ file with its external references removed: Qt SVG would read an
// <image> from any local path it names, or hand an embedded SVG to a second renderer.
SanitizedSvg sanitizeSvg(const QByteArray &bytes);

} // namespace picture

// SPDX-License-Identifier: GPL-3.0-or-later
// The coarse comparison the corpus suites make between our rendering of a file and another
// program's reference rendering of it: both trimmed to their drawing and compared as grey grids.
#pragma once

#include <QImage>
#include <QRect>

namespace testing {

// The smallest rectangle holding every pixel that is not near white.
inline QRect inkedBounds(const QImage &image) {
    QRect bounds;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(line[x]) < 245) {
                bounds |= QRect(x, y, 1, 1);
            }
        }
    }
    return bounds;
}

// Both pictures trimmed to their drawing, shrunk to a coarse grid of grey levels and compared:
// the mean difference, 0 for equal and 1 for black against white.
inline double coarseDifference(const QImage &ours, const QImage &reference) {
    constexpr int kGrid = 24;
    const auto coarse = [](const QImage &image) {
        const QImage trimmed = image.copy(inkedBounds(image));
        return trimmed.scaled(kGrid, kGrid, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
            .convertToFormat(QImage::Format_Grayscale8);
    };
    const QImage a = coarse(ours);
    const QImage b = coarse(reference);
    double sum = 0;
    for (int y = 0; y < kGrid; ++y) {
        for (int x = 0; x < kGrid; ++x) {
            sum += qAbs(int(a.constScanLine(y)[x]) - int(b.constScanLine(y)[x]));
        }
    }
    return sum / (kGrid * kGrid * 255.0);
}

} // namespace testing

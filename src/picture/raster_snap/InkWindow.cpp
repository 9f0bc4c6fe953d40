// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/raster_snap/RasterSnapStages.h"

#include <algorithm>
#include <cmath>

namespace picture::raster_snap {

InkWindow::InkWindow(const QImage &picture, Vec centre, int half) {
    const int cx = int(std::floor(centre.x));
    const int cy = int(std::floor(centre.y));
    m_left = std::max(0, cx - half);
    m_top = std::max(0, cy - half);
    const int right = std::min(picture.width(), cx + half + 1);
    const int bottom = std::min(picture.height(), cy + half + 1);
    m_width = right - m_left;
    m_height = bottom - m_top;
    if (empty()) {
        return;
    }
    const QImage part =
        picture.copy(m_left, m_top, m_width, m_height).convertToFormat(QImage::Format_ARGB32);
    std::vector<std::array<int, 3>> colours(std::size_t(m_width) * std::size_t(m_height));
    // The background is the most common colour (16 levels a channel) of the window.
    std::vector<int> counts(4096, 0);
    std::vector<std::array<long, 3>> sums(4096, {0, 0, 0});
    for (int j = 0; j < m_height; ++j) {
        const QRgb *line = reinterpret_cast<const QRgb *>(part.constScanLine(j));
        for (int i = 0; i < m_width; ++i) {
            const QRgb c = line[i];
            // Transparent parts show the white page behind them.
            const int a = qAlpha(c);
            const auto over = [a](int v) { return (v * a + 255 * (255 - a) + 127) / 255; };
            const std::array<int, 3> rgb{over(qRed(c)), over(qGreen(c)), over(qBlue(c))};
            colours[std::size_t(j) * std::size_t(m_width) + std::size_t(i)] = rgb;
            const int bin = (rgb[0] >> 4) << 8 | (rgb[1] >> 4) << 4 | (rgb[2] >> 4);
            ++counts[std::size_t(bin)];
            for (int k = 0; k < 3; ++k) {
                sums[std::size_t(bin)][std::size_t(k)] += rgb[std::size_t(k)];
            }
        }
    }
    const auto mode = std::size_t(std::max_element(counts.begin(), counts.end()) - counts.begin());
    std::array<double, 3> background{};
    for (std::size_t k = 0; k < 3; ++k) {
        background[k] = double(sums[mode][k]) / counts[mode];
    }
    m_ink.resize(colours.size());
    for (std::size_t n = 0; n < colours.size(); ++n) {
        // Luminance: JPEG keeps it at full resolution, while its colour is coarser and would
        // blur and shift coloured marks.
        const double luma = 0.299 * (colours[n][0] - background[0]) +
                            0.587 * (colours[n][1] - background[1]) +
                            0.114 * (colours[n][2] - background[2]);
        m_ink[n] = float(std::abs(luma) / 255.0);
    }
    // Most of a window is background, so its median strength is the noise; a few times that
    // is taken off every pixel (a constant off a symmetric mark leaves its centre in place).
    std::vector<float> sorted = m_ink;
    std::nth_element(sorted.begin(), sorted.begin() + std::ptrdiff_t(sorted.size() / 2),
                     sorted.end());
    const float floor = 2.5f * sorted[sorted.size() / 2];
    for (float &v : m_ink) {
        v = std::max(0.0f, v - floor);
    }
}

float InkWindow::sample(Vec p) const {
    const double u = p.x - m_left - 0.5;
    const double v = p.y - m_top - 0.5;
    const double fu = std::floor(u);
    const double fv = std::floor(v);
    if (fu < -1 || fv < -1 || fu >= m_width || fv >= m_height) {
        return 0;
    }
    const int i = int(fu);
    const int j = int(fv);
    const double ax = u - fu;
    const double ay = v - fv;
    return float((1 - ax) * (1 - ay) * at(i, j) + ax * (1 - ay) * at(i + 1, j) +
                 (1 - ax) * ay * at(i, j + 1) + ax * ay * at(i + 1, j + 1));
}

} // namespace picture::raster_snap

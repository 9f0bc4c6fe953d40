// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/raster_snap/RasterSnapStages.h"

#include <algorithm>
#include <cmath>

namespace picture::raster_snap {

namespace {

double lumaOf(double r, double g, double b) {
    return 0.299 * r + 0.587 * g + 0.114 * b;
}

// The mean luminance of the colours in one bin of the window's histogram.
double binLuma(const std::vector<int> &counts, const std::vector<std::array<long, 3>> &sums,
               std::size_t bin) {
    return lumaOf(double(sums[bin][0]), double(sums[bin][1]), double(sums[bin][2])) / counts[bin];
}

} // namespace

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
    auto levels = std::make_shared<std::vector<Levels>>(colours.size());
    for (std::size_t n = 0; n < colours.size(); ++n) {
        // Luminance: JPEG keeps it at full resolution, while its colour is coarser and would
        // blur and shift coloured marks.
        (*levels)[n] = {float(lumaOf(colours[n][0], colours[n][1], colours[n][2])),
                        float(binLuma(counts, sums, mode))};
    }
    takeSideBackgrounds(counts, sums, mode, *levels);
    m_ink.resize(colours.size());
    for (std::size_t n = 0; n < colours.size(); ++n) {
        m_ink[n] = std::abs((*levels)[n].luma - (*levels)[n].background) / 255.0f;
    }
    m_levels = std::move(levels);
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

// A second colour that covers a fifth of the window, clearly apart from the first in
// luminance, is a background too. Pixels close to either level are background of that side;
// every other pixel takes the side of the nearest such pixel, so a mark lying across the
// boundary has each half of its edge measured against the background next to it.
void InkWindow::takeSideBackgrounds(const std::vector<int> &counts,
                                    const std::vector<std::array<long, 3>> &sums, std::size_t mode,
                                    std::vector<Levels> &levels) {
    const double first = binLuma(counts, sums, mode);
    std::size_t second = counts.size();
    for (std::size_t bin = 0; bin < counts.size(); ++bin) {
        if (counts[bin] > 0 &&
            std::abs(binLuma(counts, sums, bin) - first) >= kSecondBackgroundStep &&
            (second == counts.size() || counts[bin] > counts[second])) {
            second = bin;
        }
    }
    if (second == counts.size() ||
        double(counts[second]) < kSecondBackgroundShare * double(levels.size())) {
        return;
    }
    const double other = binLuma(counts, sums, second);
    const double tolerance = std::clamp(std::abs(other - first) / 4, 3.0, 10.0);
    std::vector<int> side(levels.size(), -1);
    std::vector<std::size_t> queue;
    queue.reserve(levels.size());
    // A pixel is surely background when it and its four neighbours are at one level: the
    // anti-aliased edge of a mark can pass through the other background's level on its way.
    const auto levelOf = [&](int i, int j) {
        const float v = levels[index(i, j)].luma;
        return std::abs(v - first) <= tolerance ? 0 : std::abs(v - other) <= tolerance ? 1 : -1;
    };
    for (int j = 0; j < m_height; ++j) {
        for (int i = 0; i < m_width; ++i) {
            const int level = levelOf(i, j);
            if (level < 0 || (i > 0 && levelOf(i - 1, j) != level) ||
                (j > 0 && levelOf(i, j - 1) != level) ||
                (i + 1 < m_width && levelOf(i + 1, j) != level) ||
                (j + 1 < m_height && levelOf(i, j + 1) != level)) {
                continue;
            }
            side[index(i, j)] = level;
            queue.push_back(index(i, j));
        }
    }
    // Breadth first from every background pixel at once: the nearest one's side.
    for (std::size_t head = 0; head < queue.size(); ++head) {
        const std::size_t n = queue[head];
        const int i = int(n % std::size_t(m_width));
        const int j = int(n / std::size_t(m_width));
        for (int dj = -1; dj <= 1; ++dj) {
            for (int di = -1; di <= 1; ++di) {
                const int x = i + di;
                const int y = j + dj;
                if (x < 0 || y < 0 || x >= m_width || y >= m_height) {
                    continue;
                }
                const std::size_t m = index(x, y);
                if (side[m] < 0) {
                    side[m] = side[n];
                    queue.push_back(m);
                }
            }
        }
    }
    for (std::size_t n = 0; n < levels.size(); ++n) {
        levels[n].background = float(side[n] == 1 ? other : first);
    }
    m_twoBackgrounds = true;
}

} // namespace picture::raster_snap

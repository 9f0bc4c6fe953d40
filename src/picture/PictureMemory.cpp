// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/PictureMemory.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace picture {

namespace {

// The view's lowest zoom at any screen needs far less (a sixteenth at a ratio of 4 is level 6);
// deeper levels are taken as this one, whose block sums still fit 32 bits.
constexpr int kDeepestLevel = 8;

// Rounds up, so a partial block at the right or bottom edge still gets a pixel: 5 pixels at level
// 2 give (5 + 3) >> 2 = 2. The sum is made in 64 bits because it could pass the int range for a
// very long side.
int reducedLength(int pixels, int level) {
    return int((qint64(pixels) + (qint64(1) << level) - 1) >> level);
}

} // namespace

qint64 reducedCopyBytes(const QSize &size, int level) {
    if (size.width() <= 0 || size.height() <= 0 || level <= 0) {
        return 0;
    }
    // The same cap as in reducedCopy, so the bytes counted here match the copy made there.
    level = std::min(level, kDeepestLevel);
    return qint64(reducedLength(size.width(), level)) * reducedLength(size.height(), level) *
           kPictureBytesPerPixel;
}

int reductionLevelFor(double scale) {
    // Written as a negation so that NaN also ends up at level 0.
    if (!(scale > 0) || scale >= 0.5) {
        return 0;
    }
    // The largest n with scale * 2^n <= 1, a hair of rounding taken as exact: at 25 % the
    // quarter copy is drawn one to one.
    const int level = int(std::floor(std::log2(1.0 / scale) + 1e-9));
    // At scale 0.3, log2(3.33) is about 1.74, so level 1: the half copy is drawn at 0.6 of its
    // size.
    return std::clamp(level, 1, kDeepestLevel);
}

int affordableReductionLevel(const QSize &size, double scale, qint64 heldBytes) {
    int level = reductionLevelFor(scale);
    // Only level 1 can move here, and only to the counted level. The loop stops there even if the
    // sum is still over the limit, because the load has already counted that copy.
    while (level > 0 && level < kCountedReductionLevel &&
           heldBytes + reducedCopyBytes(size, level) > kMaxPictureMemoryBytes) {
        ++level;
    }
    return level;
}

qint64 rasterPictureCost(const QSize &size, qint64 decodePeakBytes, qint64 encodedBytes) {
    if (size.width() <= 0 || size.height() <= 0 || decodePeakBytes < 0 || encodedBytes < 0) {
        return -1;
    }
    // A picture of 1000 by 600 counts its 600,000 pixels plus 250 by 150 = 37,500 for the level 2
    // copy.
    const qint64 shown = qint64(size.width()) * size.height() * kPictureBytesPerPixel +
                         reducedCopyBytes(size, kCountedReductionLevel);
    return encodedBytes + std::max(decodePeakBytes, shown);
}

QImage reducedCopy(const QImage &picture, int level, const std::atomic_bool *stop) {
    if (level <= 0 || picture.isNull() || picture.depth() != 32) {
        return QImage();
    }
    level = std::min(level, kDeepestLevel);
    const int block = 1 << level;
    const int width = picture.width();
    const int height = picture.height();
    QImage copy(reducedLength(width, level), reducedLength(height, level), picture.format());
    if (copy.isNull()) {
        return QImage();
    }
    // Per channel sums of one row of blocks.
    std::vector<quint32> sums(std::size_t(copy.width()) * 4);
    for (int y = 0; y < copy.height(); ++y) {
        // Checked once per row of blocks, so a stop takes effect after at most 2^level picture
        // rows.
        if (stop != nullptr && stop->load()) {
            return QImage();
        }
        std::fill(sums.begin(), sums.end(), 0);
        const int top = y << level;
        const int bottom = std::min(top + block, height);
        for (int row = top; row < bottom; ++row) {
            const auto *pixels = reinterpret_cast<const QRgb *>(picture.constScanLine(row));
            for (int x = 0; x < width; ++x) {
                quint32 *sum = &sums[std::size_t(x >> level) * 4];
                const QRgb pixel = pixels[x];
                sum[0] += qAlpha(pixel);
                sum[1] += qRed(pixel);
                sum[2] += qGreen(pixel);
                sum[3] += qBlue(pixel);
            }
        }
        auto *out = reinterpret_cast<QRgb *>(copy.scanLine(y));
        for (int x = 0; x < copy.width(); ++x) {
            const int left = x << level;
            // Edge blocks are divided by the pixels they really cover, or they would come out too
            // faint. With width 5 at level 2, column 1 starts at 4 and is min(8, 5) - 4 = 1 pixel
            // wide.
            const quint32 count = quint32(std::min(left + block, width) - left) * (bottom - top);
            const quint32 *sum = &sums[std::size_t(x) * 4];
            // Adding half the count rounds to nearest: a total of 10 over 4 pixels gives 12 / 4 =
            // 3. As all four channels round alike, a premultiplied colour never ends up above its
            // alpha.
            const auto mean = [count](quint32 total) { return int((total + count / 2) / count); };
            out[x] = qRgba(mean(sum[1]), mean(sum[2]), mean(sum[3]), mean(sum[0]));
        }
    }
    return copy;
}

} // namespace picture

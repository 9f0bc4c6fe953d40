// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/MagnifiedFrame.h"

#include <QPainter>
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace dialogs {

namespace {

// The grid: a grey laid over the picture at this opacity (of 255).
constexpr int kGridGrey = 128;
constexpr int kGridOpacity = 70;

// Each channel's value under the grid, looked up: tinting runs for every picture pixel a move
// brings in.
struct GridTint {
    std::array<uchar, 256> channel{};
    constexpr GridTint() {
        for (int value = 0; value < 256; ++value) {
            channel[size_t(value)] = uchar(value + (kGridGrey - value) * kGridOpacity / 255);
        }
    }
};
constexpr GridTint kGridTint;

QRgb gridTinted(QRgb pixel) {
    const auto &tint = kGridTint.channel;
    return qRgb(tint[size_t(qRed(pixel))], tint[size_t(qGreen(pixel))], tint[size_t(qBlue(pixel))]);
}

// The picture pixel a device pixel shows, along one axis: the picture's corner lies at device
// pixel corner, and one picture pixel spans magnification × ratio device pixels. In whole
// numbers where that span is whole, as this runs for every row and column a move brings in.
class PictureIndex {
public:
    PictureIndex(int corner, int magnification, qreal ratio)
        : m_corner(corner), m_step(magnification * ratio),
          m_wholeStep(m_step == std::floor(m_step) ? static_cast<int>(m_step) : 0) {}
    int operator()(int device) const {
        const int offset = device - m_corner;
        if (m_wholeStep > 0) {
            return offset >= 0 ? offset / m_wholeStep : -((m_wholeStep - 1 - offset) / m_wholeStep);
        }
        return static_cast<int>(std::floor(offset / m_step));
    }

private:
    int m_corner;
    double m_step;
    int m_wholeStep;
};

int wrapped(int value, int size) {
    const int rest = value % size;
    return rest < 0 ? rest + size : rest;
}

} // namespace

int MagnifiedFrame::frameColumn(int x) const {
    return wrapped(x + m_offset.x(), m_key->device.width());
}

int MagnifiedFrame::frameRow(int y) const {
    return wrapped(y + m_offset.y(), m_key->device.height());
}

void MagnifiedFrame::draw(QPainter &painter, const Look &look, QSize device, QPoint corner) {
    if (device.isEmpty()) {
        return;
    }
    const Key key{look.image->cacheKey(), look.magnification, look.ratio,
                  look.background,        look.gridFrom,      device};
    const QPoint shift = corner - m_corner;
    // At a ratio that is not whole the kept pixels would not fall on whole device pixels when
    // drawn in pieces: the frame is then made afresh each time.
    const bool keepable = look.ratio == std::floor(look.ratio);
    if (!m_key || !(*m_key == key) || !keepable || std::abs(shift.x()) >= device.width() ||
        std::abs(shift.y()) >= device.height()) {
        if (m_frame.size() != device) {
            m_frame = QImage(device, QImage::Format_RGB32);
        }
        m_key = key;
        m_corner = corner;
        m_offset = QPoint(0, 0);
        magnify(look, QRect(QPoint(0, 0), device));
    } else if (!shift.isNull()) {
        // What the view shows at x is now what it showed at x - shift.
        m_offset = QPoint(wrapped(m_offset.x() - shift.x(), device.width()),
                          wrapped(m_offset.y() - shift.y(), device.height()));
        m_corner = corner;
        const int keptLeft = std::max(0, shift.x());
        const int keptRight = std::min(device.width(), device.width() + shift.x());
        const int keptTop = std::max(0, shift.y());
        const int keptBottom = std::min(device.height(), device.height() + shift.y());
        // The rows that came in, across the whole width; then the columns beside the rows kept.
        magnify(look, QRect(0, 0, device.width(), keptTop));
        magnify(look, QRect(0, keptBottom, device.width(), device.height() - keptBottom));
        magnify(look, QRect(0, keptTop, keptLeft, keptBottom - keptTop));
        magnify(look, QRect(keptRight, keptTop, device.width() - keptRight, keptBottom - keptTop));
    }

    // The view's top-left pixel is kept at (left, top): up to four pieces put it together.
    m_frame.setDevicePixelRatio(look.ratio);
    const int width = device.width();
    const int height = device.height();
    const int left = frameColumn(0);
    const int top = frameRow(0);
    const auto put = [&](int viewX, int viewY, const QRect &piece) {
        if (!piece.isEmpty()) {
            painter.drawImage(QPointF(viewX / look.ratio, viewY / look.ratio), m_frame,
                              QRectF(piece));
        }
    };
    put(0, 0, QRect(left, top, width - left, height - top));
    put(width - left, 0, QRect(0, top, left, height - top));
    put(0, height - top, QRect(left, 0, width - left, top));
    put(width - left, height - top, QRect(0, 0, left, top));
}

void MagnifiedFrame::magnify(const Look &look, const QRect &area) {
    if (area.isEmpty()) {
        return;
    }
    const PictureIndex pictureColumn(m_corner.x(), look.magnification, look.ratio);
    const PictureIndex pictureRow(m_corner.y(), look.magnification, look.ratio);
    const QImage &image = *look.image;
    const QRect source = QRect(QPoint(pictureColumn(area.left()), pictureRow(area.top())),
                               QPoint(pictureColumn(area.right()), pictureRow(area.bottom())))
                             .intersected(image.rect());
    const int width = area.width();
    m_segment.resize(size_t(width));
    uchar *const bits = m_frame.bits();
    const qsizetype lineBytes = m_frame.bytesPerLine();
    const int frameLeft = frameColumn(area.left());
    const int firstPiece = std::min(width, m_frame.width() - frameLeft);
    // Puts the segment into the frame where view row y's pixels of area are kept.
    const auto store = [&](int y) {
        auto *line = reinterpret_cast<QRgb *>(bits + frameRow(y) * lineBytes);
        std::memcpy(line + frameLeft, m_segment.data(), size_t(firstPiece) * sizeof(QRgb));
        if (firstPiece < width) {
            std::memcpy(line, m_segment.data() + firstPiece,
                        size_t(width - firstPiece) * sizeof(QRgb));
        }
    };
    if (source.isEmpty()) {
        std::fill(m_segment.begin(), m_segment.end(), look.background);
        for (int y = area.top(); y <= area.bottom(); ++y) {
            store(y);
        }
        return;
    }
    const QImage part = image.copy(source).convertToFormat(QImage::Format_RGB32);
    const bool grid = look.gridFrom > 0 && look.magnification >= look.gridFrom;
    // The device columns of area in runs that show one pixel of part each (-1: none), and
    // whether the run starts on that picture pixel's left border.
    m_runs.clear();
    for (int x = 0; x < width; ++x) {
        const int column = pictureColumn(area.left() + x);
        const bool inside = source.left() <= column && column <= source.right();
        const int shown = inside ? column - source.left() : -1;
        if (m_runs.empty() || m_runs.back().column != shown) {
            const bool border = grid && inside && column != pictureColumn(area.left() + x - 1);
            m_runs.push_back(Run{x, 0, shown, border});
        }
        ++m_runs.back().length;
    }
    // A device row shows the same as the one above it unless it starts a picture row, so the
    // segment is made again only when the picture row or its border changes.
    constexpr int kNone = INT_MIN;
    int madeRow = kNone;
    bool madeBorder = false;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const int row = pictureRow(y);
        const bool inside = source.top() <= row && row <= source.bottom();
        const bool rowBorder = inside && grid && row != pictureRow(y - 1);
        const int wanted = inside ? row : kNone + 1;
        if (wanted != madeRow || rowBorder != madeBorder) {
            madeRow = wanted;
            madeBorder = rowBorder;
            if (!inside) {
                std::fill(m_segment.begin(), m_segment.end(), look.background);
            } else {
                const auto *in =
                    reinterpret_cast<const QRgb *>(part.constScanLine(row - source.top()));
                for (const Run &run : m_runs) {
                    QRgb *out = m_segment.data() + run.from;
                    if (run.column < 0) {
                        std::fill(out, out + run.length, look.background);
                        continue;
                    }
                    const QRgb pixel = in[run.column];
                    std::fill(out, out + run.length, rowBorder ? gridTinted(pixel) : pixel);
                    if (run.border) {
                        out[0] = gridTinted(pixel);
                    }
                }
            }
        }
        store(y);
    }
}

} // namespace dialogs

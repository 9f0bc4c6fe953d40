// SPDX-License-Identifier: GPL-3.0-or-later
// The loupe's magnified raster picture, kept from paint to paint: when the reading position
// moves, only the strips that came into view are magnified, and what was already magnified is
// drawn again from where it lies.
#pragma once

#include <QImage>
#include <QPoint>
#include <QSize>
#include <optional>
#include <vector>

class QPainter;

namespace dialogs {

class MagnifiedFrame {
public:
    // How the picture is shown: what a change of any of them makes afresh.
    struct Look {
        const QImage *image = nullptr;
        int magnification = 1;
        qreal ratio = 1;
        QRgb background = 0;
        // From this magnification up the picture pixels' borders are tinted.
        int gridFrom = 0;
    };

    // Draws look's picture magnified over device.width() × device.height() device pixels from
    // painter's (0, 0), the picture's top-left corner at device pixel corner, the background
    // where there is no picture. Each device pixel shows the picture pixel it lies on; from
    // gridFrom times up, the device pixels on a picture pixel's top or left border show it
    // tinted grey.
    void draw(QPainter &painter, const Look &look, QSize device, QPoint corner);
    // Forgets what was magnified (a new picture).
    void clear() { m_key.reset(); }

private:
    struct Key {
        qint64 image;
        int magnification;
        qreal ratio;
        QRgb background;
        int gridFrom;
        QSize device;
        bool operator==(const Key &other) const {
            return image == other.image && magnification == other.magnification &&
                   ratio == other.ratio && background == other.background &&
                   gridFrom == other.gridFrom && device == other.device;
        }
    };

    // Magnifies the picture into the device pixels of area (in view coordinates).
    void magnify(const Look &look, const QRect &area);
    // Where view column x and row y are kept in m_frame.
    int frameColumn(int x) const;
    int frameRow(int y) const;

    QImage m_frame;
    std::optional<Key> m_key;
    QPoint m_corner; // the picture's corner in view device pixels, as m_frame holds it
    // A view pixel (x, y) is kept at m_frame ((x + m_offset.x) mod width, (y + m_offset.y) mod
    // height), so a move only changes the offset.
    QPoint m_offset;
    // A run of device columns that show one picture pixel.
    struct Run {
        int from;
        int length;
        int column;  // in the part of the picture being magnified; -1: no picture there
        bool border; // the run's first column lies on the picture pixel's left border
    };
    std::vector<Run> m_runs;
    std::vector<QRgb> m_segment;
};

} // namespace dialogs

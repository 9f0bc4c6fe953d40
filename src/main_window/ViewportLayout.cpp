// SPDX-License-Identifier: GPL-3.0-or-later
#include "main_window/ViewportLayout.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace mainwindow {

int roundHalfEven(double value) {
    // nearbyint follows the current rounding mode, which is round-to-nearest-even unless
    // someone changed it; the program never does.
    const double rounded = std::nearbyint(value);
    constexpr double lowest = std::numeric_limits<int>::min();
    constexpr double highest = std::numeric_limits<int>::max();
    return static_cast<int>(std::clamp(rounded, lowest, highest));
}

std::optional<ViewportLayout> computeViewportLayout(const ViewportInput &in) {
    if (in.minimised) {
        return std::nullopt;
    }
    // Single precision on purpose: the check is made as the window system's own units are.
    if (!(static_cast<float>(in.statusTop) - static_cast<float>(in.statusHeight) > 0.0F)) {
        return std::nullopt;
    }

    ViewportLayout out;
    out.container = {0, in.toolbarHeight, in.clientWidth,
                     in.clientHeight - in.statusHeight - in.toolbarHeight};

    // The picture sees the container inside its frame, so that is what it must fit into.
    const double frame = 2 * in.containerBorder;
    const double innerWidth = out.container.width - frame;
    const double innerHeight = out.container.height - frame;

    bool vertical = in.pictureHeight > innerHeight;
    bool horizontal = in.pictureWidth > innerWidth;
    // A bar takes its room from the container, so the other bar is decided against what is
    // left; otherwise the edge under the bar could never be scrolled into view.
    if (vertical && !horizontal) {
        horizontal = in.pictureWidth > innerWidth - in.vScrollWidth;
    } else if (horizontal && !vertical) {
        vertical = in.pictureHeight > innerHeight - in.hScrollHeight;
    }
    out.vertical.visible = vertical;
    out.horizontal.visible = horizontal;

    // A size the window system would refuse (negative) leaves the container as it was.
    if (vertical && in.clientWidth - in.vScrollWidth >= 0) {
        out.container.width = in.clientWidth - in.vScrollWidth;
    }
    if (horizontal) {
        const double height =
            in.clientHeight - in.hScrollHeight - in.statusHeight - in.toolbarHeight;
        if (height >= 0) {
            out.container.height = height;
        }
    }

    const auto smallStep = [](double length) -> std::optional<int> {
        const int step = roundHalfEven(length / 50);
        if (step <= 0) {
            return std::nullopt;
        }
        return step;
    };

    out.horizontal.geometry = {0, out.container.height + in.toolbarHeight, out.container.width,
                               in.hScrollHeight};
    out.horizontal.smallStep = smallStep(in.pictureWidth);
    out.vertical.geometry = {out.container.width, in.toolbarHeight, in.vScrollWidth,
                             out.container.height};
    out.vertical.smallStep = smallStep(in.pictureHeight);

    // The whole overhang can be scrolled to; a picture that fits needs no range at all (and a
    // negative maximum would drag the minimum below 0).
    out.horizontal.maximum =
        std::max(0, roundHalfEven(in.pictureWidth - (out.container.width - frame)));
    out.vertical.maximum =
        std::max(0, roundHalfEven(in.pictureHeight - (out.container.height - frame)));
    return out;
}

} // namespace mainwindow

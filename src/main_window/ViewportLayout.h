// SPDX-License-Identifier: GPL-3.0-or-later
// The placement of the picture container and its two scroll bars, computed from the sizes of
// the client area, the bars and the picture. A pure function so every case can be checked
// without a window.
#pragma once

#include <optional>

namespace mainwindow {

// All lengths in twips.
struct ViewportInput {
    bool minimised = false;
    double clientWidth = 0;
    double clientHeight = 0;
    double toolbarHeight = 0;
    double statusTop = 0;
    double statusHeight = 0;
    double pictureWidth = 0; // the picture surface
    double pictureHeight = 0;
    double containerBorder =
        0; // the viewport frame's border on each side; the picture sees the rest
    double vScrollWidth = 0;
    double hScrollHeight = 0;
};

struct TwipsRect {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
    friend bool operator==(const TwipsRect &a, const TwipsRect &b) {
        return a.left == b.left && a.top == b.top && a.width == b.width && a.height == b.height;
    }
};

struct ScrollBarLayout {
    bool visible = false;
    TwipsRect geometry;
    std::optional<int> smallStep; // empty: the step came out as 0 and is left as it was
    int maximum = 0;
};

struct ViewportLayout {
    TwipsRect container; // the viewport frame, outer edge
    ScrollBarLayout vertical;
    ScrollBarLayout horizontal;
};

// Empty when nothing is to be laid out: the window is minimised, or too low to hold anything
// between the toolbar and the status bar.
std::optional<ViewportLayout> computeViewportLayout(const ViewportInput &in);

// Rounding to an integer, halves to the even neighbour.
int roundHalfEven(double value);

} // namespace mainwindow

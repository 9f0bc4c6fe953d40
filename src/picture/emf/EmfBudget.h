// SPDX-License-Identifier: GPL-3.0-or-later
// The work one playback of a file may do, in one currency: records, painted and decoded
// pixels, region rectangles, text runs and font set-ups all draw on it, so that no mix of them
// keeps the program busy for more than about two seconds.
#pragma once

#include <QtGlobal>

namespace picture::emf {

class EmfBudget {
public:
    // Costs in units of one solidly painted pixel, from timings of the slow cases on this
    // kind of machine (a record's dispatch, a rectangle through a region operation, a text
    // run's layout and drawing, a new font's resolution by the font database).
    static constexpr qint64 kRecord = 40;
    static constexpr qint64 kRegionRect = 400;
    static constexpr qint64 kTextRun = 20000;
    static constexpr qint64 kCharacter = 2000;
    static constexpr qint64 kFontSetUp = 400000;
    static constexpr qint64 kPoint = 20;
    // Glyphs above this size are drawn as outlines: each pixel of their box costs this much more.
    static constexpr int kLargeGlyphPixels = 48;
    static constexpr qint64 kLargeGlyphPixelCost = 32;
    // Hatches and styled pens with an opaque background go through Qt's slow path.
    static constexpr qint64 kOpaqueBackgroundPixelCost = 24;
    // About two seconds of the slowest of them, XOR fills of the largest picture.
    static constexpr qint64 kTotal = qint64(1000) * 1000 * 1000;

    // False once the budget is spent; from then on every call says so.
    bool spend(qint64 units) {
        if (units < 0 || units > kTotal - m_spent) {
            m_spent = kTotal;
            m_exhausted = true;
            return false;
        }
        m_spent += units;
        return true;
    }
    bool exhausted() const { return m_exhausted; }
    qint64 spent() const { return m_spent; }

private:
    qint64 m_spent = 0;
    bool m_exhausted = false;
};

} // namespace picture::emf

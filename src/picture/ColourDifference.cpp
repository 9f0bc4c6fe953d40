// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/ColourDifference.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace picture {

namespace {

// Turns sRGB colours into L*a*b* and judges pixels as mixes of an ink and a background.
// Whole-number channels are linearised through a table built on first use, fractional ones through
// linearOf, and both end in labOfLinear. InkShare's constructor works out the span from background
// to ink once; share projects a pixel onto that span, blendDifference measures how far the pixel
// lies from the mix found, and shareWithin accepts or drops it.
const std::array<double, 256> &linearTable() {
    static const std::array<double, 256> table = [] {
        std::array<double, 256> t{};
        for (int i = 0; i < 256; ++i) {
            const double c = i / 255.0;
            t[std::size_t(i)] = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        }
        return t;
    }();
    return table;
}

// The cube root is used above delta cubed (about 0.00886) and a straight line below it; both give
// 6/29 at the join, so the curve has no step there.
double labCurve(double t) {
    constexpr double delta = 6.0 / 29.0;
    return t > delta * delta * delta ? std::cbrt(t) : t / (3 * delta * delta) + 4.0 / 29.0;
}

Lab labOfLinear(double r, double g, double b) {
    // D65 white.
    const double x = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / 0.95047;
    const double y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
    const double z = (0.0193339 * r + 0.1191920 * g + 0.9503041 * b) / 1.08883;
    const double fx = labCurve(x), fy = labCurve(y), fz = labCurve(z);
    return {116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
}

// The same curve as linearTable, for blend channels such as 127.5 that cannot index the table; the
// two must stay alike, or a pixel would differ from its own exact blend.
double linearOf(double srgb) {
    const double c = srgb / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

} // namespace

Lab toLab(QRgb colour) {
    const auto &t = linearTable();
    return labOfLinear(t[std::size_t(qRed(colour))], t[std::size_t(qGreen(colour))],
                       t[std::size_t(qBlue(colour))]);
}

double colourDifference(const Lab &a, const Lab &b) {
    return std::sqrt((a.l - b.l) * (a.l - b.l) + (a.a - b.a) * (a.a - b.a) +
                     (a.b - b.b) * (a.b - b.b));
}

double colourDifference(QRgb a, QRgb b) {
    return colourDifference(toLab(a), toLab(b));
}

InkShare::InkShare(QRgb ink, QRgb background, double tolerance)
    : m_ink{qRed(ink), qGreen(ink), qBlue(ink)}, m_background{qRed(background), qGreen(background),
                                                              qBlue(background)},
      m_tolerance(tolerance) {
    for (int c = 0; c < 3; ++c) {
        m_span[c] = double(m_ink[c] - m_background[c]);
        m_spanSquared += m_span[c] * m_span[c];
    }
    // Equal colours count as indistinct whatever the tolerance, as there is no span to measure
    // along.
    m_indistinct = m_spanSquared == 0 || colourDifference(ink, background) <= tolerance;
}

double InkShare::share(QRgb pixel) const {
    if (m_spanSquared == 0) {
        return 0;
    }
    // Projects the pixel onto the span. Black ink on white has spans of -255, so grey 128 gives 3
    // * 127 * 255 / 195075, about 0.498.
    const double dot = (qRed(pixel) - m_background[0]) * m_span[0] +
                       (qGreen(pixel) - m_background[1]) * m_span[1] +
                       (qBlue(pixel) - m_background[2]) * m_span[2];
    const double s = dot / m_spanSquared;
    return s <= 0 ? 0 : (s >= 1 ? 1 : s);
}

double InkShare::blendDifference(QRgb pixel) const {
    const double s = share(pixel);
    // The blend the share stands for, in linear light for the difference only.
    const Lab blend = labOfLinear(linearOf(m_background[0] + s * m_span[0]),
                                  linearOf(m_background[1] + s * m_span[1]),
                                  linearOf(m_background[2] + s * m_span[2]));
    return colourDifference(toLab(pixel), blend);
}

double InkShare::shareWithin(QRgb pixel) const {
    const double s = share(pixel);
    // With a tolerance of 10, a share of 0.5 is allowed a difference of 7.
    return s > 0 && blendDifference(pixel) <= toleranceAt(s) ? s : 0;
}

double InkShare::toleranceAt(double share) const {
    // A faint blend lies near the background, where a grey and a pale shade of the ink are
    // already far apart: the difference allowed shrinks with the share.
    return m_tolerance * (0.4 + 0.6 * std::clamp(share, 0.0, 1.0));
}

} // namespace picture

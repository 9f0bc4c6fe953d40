// SPDX-License-Identifier: GPL-3.0-or-later
// How near one colour is to another as the eye sees it (CIE76 difference in L*a*b*), and how
// much of an ink colour a pixel holds over its background, for extraction by colour.
#pragma once

#include <QRgb>

namespace picture {

struct Lab {
    double l = 0;
    double a = 0;
    double b = 0;
};

// sRGB (D65) to CIE L*a*b*.
Lab toLab(QRgb colour);
// The CIE76 difference: the distance in L*a*b*; 1 is about what an eye just tells apart.
double colourDifference(const Lab &a, const Lab &b);
double colourDifference(QRgb a, QRgb b);

// The share of ink in pixels drawn with ink over background, as anti-aliasing blends them (in
// the picture's own sRGB values): 1 for the ink itself, 0 for the background, fractions for
// edges. A pixel whose colour is no blend of the two within tolerance (a CIE76 difference from
// the nearest blend) holds none.
class InkShare {
public:
    InkShare(QRgb ink, QRgb background, double tolerance);
    // The blend share, clamped to 0..1, without the colour test.
    double share(QRgb pixel) const;
    // share(), or 0 when the pixel's colour lies farther than the tolerance from that blend.
    double shareWithin(QRgb pixel) const;
    // The CIE76 difference between the pixel and the blend its share stands for.
    double blendDifference(QRgb pixel) const;
    // The difference allowed from a blend of this share.
    double toleranceAt(double share) const;
    // Whether ink and background are too near to tell apart at this tolerance.
    bool indistinct() const { return m_indistinct; }

private:
    int m_ink[3];
    int m_background[3];
    double m_span[3] = {};
    double m_spanSquared = 0;
    double m_tolerance = 0;
    bool m_indistinct = false;
};

} // namespace picture

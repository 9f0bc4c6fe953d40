// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the number texts the user types (value fields) or a click writes (positions), and
// writing a single-precision position as the shortest decimal that reads back the same.
#pragma once

#include <QString>
#include <QStringView>
#include <optional>

namespace model {

// A number text is an optional sign, one or more digits and optionally "." followed by one or
// more digits; surrounding white space is ignored. The decimal point is always ".", whatever
// the locale, so a text means the same on every machine.
bool isNumberText(QStringView text);

// The number text as a double; empty when the text is not a number text or its value lies
// outside the double range (too large, or too small to be anything but zero).
std::optional<double> parseNumberText(QStringView text);

// The same rule, converted straight to single precision (no detour through double, which could
// round twice); empty when not a number text or outside the single-precision range.
std::optional<float> parseSingleText(QStringView text);

// An exponent text: "E", an optional sign and one or more digits ("E+0", "E3", "E-12").
bool isExponentText(QStringView text);

// The number written by the value text directly followed by the exponent text ("25" and "E-1"
// read as 25E-1, exactly 2.5): the concatenation is converted as one number, so no power of ten
// is multiplied in and "3" with "E-1" is the double nearest 0.3. Empty when either text breaks
// its rule or the value lies outside the double range.
std::optional<double> parseScaledNumberText(QStringView valueText, QStringView exponentText);

// The shortest fixed-notation decimal that reads back as the same float: "1455", "1455.5", "-3",
// "0". Never an exponent, so the text is again a number text.
QString shortestFloatText(float v);

} // namespace model

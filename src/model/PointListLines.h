// SPDX-License-Identifier: GPL-3.0-or-later
// Reading back the point list: the lines that carry an "X,Y" pair in the form a click writes
// them, so the points can be shown on the picture.
#pragma once

#include <QStringView>
#include <optional>
#include <utility>
#include <vector>

namespace model {

// The two values of one point line.
struct PointValues {
    double x = 0;
    double y = 0;
};

// A number as the readout writes it: an optional "-", one or more digits, ".", any number of
// digits, and optionally "E" with a sign and one or more digits ("12.", "-0.50", "1.23E+3",
// "4.6E-3"). Empty for any other text and for values outside the double range.
std::optional<double> readReadoutNumber(QStringView text);

// One line "X,Y" of two such numbers joined by one ","; empty for any other line (the header
// "X,Y", an empty line, a hand-typed note).
std::optional<PointValues> readPointLine(QStringView line);

// Every point line of a list text, in order. Lines end with CR LF, LF or CR; lines that do not
// read as a point are skipped.
std::vector<PointValues> readPointLines(QStringView text);

// Where the last line of text that reads as a point lies, as [from, to): from its start to the
// start of the next line, or, for a last line without an end, from the end of the line before
// it (CR LF whole). Empty when no line reads as a point.
std::optional<std::pair<qsizetype, qsizetype>> lastPointLine(QStringView text);

} // namespace model

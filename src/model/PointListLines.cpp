// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/PointListLines.h"

#include <QString>
#include <cmath>

namespace model {

namespace {

// Recognises point lines in a list text by checking their written form character by character
// before converting them. A line is split at its first comma, and each half must pass the form
// check and then convert to a finite double. Reading the whole list walks forward and collects the
// points, while finding the last one walks backward and yields a range of positions. The functions
// work on views of the given text and keep no state between calls.
bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// Index just past the run of digits starting at i.
qsizetype skipDigits(QStringView text, qsizetype i) {
    while (i < text.size() && isDigit(text[i])) {
        ++i;
    }
    return i;
}

// The "." is required but the digits after it are not, so "12." passes and "12" fails. In
// "1.23E+3" the fraction stops at index 4, and the exponent digits run from 6 to 7, the size.
bool hasReadoutForm(QStringView text) {
    qsizetype i = 0;
    if (i < text.size() && text[i] == u'-') {
        ++i;
    }
    const qsizetype integerEnd = skipDigits(text, i);
    if (integerEnd == i || integerEnd >= text.size() || text[integerEnd] != u'.') {
        return false;
    }
    i = skipDigits(text, integerEnd + 1);
    if (i == text.size()) {
        return true;
    }
    if (text[i] != u'E' || i + 1 >= text.size() || (text[i + 1] != u'+' && text[i + 1] != u'-')) {
        return false;
    }
    const qsizetype exponentStart = i + 2;
    const qsizetype exponentEnd = skipDigits(text, exponentStart);
    return exponentEnd > exponentStart && exponentEnd == text.size();
}

} // namespace

std::optional<double> readReadoutNumber(QStringView text) {
    if (!hasReadoutForm(text)) {
        return std::nullopt;
    }
    // The form is checked above, so the C-locale conversion only fails on range.
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

std::optional<PointValues> readPointLine(QStringView line) {
    const qsizetype comma = line.indexOf(u',');
    if (comma < 0) {
        return std::nullopt;
    }
    // A second comma stays in the right half and fails the form check there, so "1.,2.,3." is no
    // point.
    const std::optional<double> x = readReadoutNumber(line.left(comma));
    const std::optional<double> y = readReadoutNumber(line.mid(comma + 1));
    if (!x || !y) {
        return std::nullopt;
    }
    return PointValues{*x, *y};
}

std::vector<PointValues> readPointLines(QStringView text) {
    std::vector<PointValues> points;
    qsizetype start = 0;
    while (start <= text.size()) {
        qsizetype end = start;
        while (end < text.size() && text[end] != u'\r' && text[end] != u'\n') {
            ++end;
        }
        if (const std::optional<PointValues> point = readPointLine(text.mid(start, end - start))) {
            points.push_back(*point);
        }
        if (end < text.size() && text[end] == u'\r' && end + 1 < text.size() &&
            text[end + 1] == u'\n') {
            ++end;
        }
        start = end + 1;
    }
    return points;
}

std::optional<std::pair<qsizetype, qsizetype>> lastPointLine(QStringView text) {
    qsizetype end = text.size();
    for (;;) {
        // At end 0 the search must not run: a start index of -1 means the last character to
        // lastIndexOf, and the loop would begin again from the back.
        const qsizetype newline = end > 0 ? text.lastIndexOf(u'\n', end - 1) : -1;
        const qsizetype start = newline + 1;
        QStringView line = text.mid(start, end - start);
        if (line.endsWith(u'\r')) {
            line.chop(1);
        }
        if (model::readPointLine(line)) {
            const bool ended = end < text.size();
            qsizetype from = start;
            if (!ended && start > 0) {
                // The line end before it goes with it, CR LF whole.
                from = start - 1;
                if (from > 0 && text.at(from - 1) == u'\r') {
                    --from;
                }
            }
            // For "1.,2." CR LF "3.,4." the range is [5, 12), which takes in the CR LF at 5 and 6.
            // With another CR LF at the end it is [7, 14).
            const qsizetype to = ended ? end + 1 : end;
            return std::make_pair(from, to);
        }
        if (newline < 0) {
            break;
        }
        end = newline;
    }
    return std::nullopt;
}

} // namespace model

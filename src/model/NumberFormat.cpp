// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/NumberFormat.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <system_error>

namespace model {

namespace {

constexpr int kSignificantDigits = 15;
constexpr int kMaxDecimals = 255;

// A pattern the formatter takes: "0." with decimals zeros, in scientific form with "E+##".
struct Pattern {
    int decimals = 0;
    bool scientific = false;
};

std::optional<Pattern> parsePattern(QStringView pattern) {
    if (pattern.size() < 2 || pattern[0] != u'0' || pattern[1] != u'.') {
        return std::nullopt;
    }
    qsizetype i = 2;
    while (i < pattern.size() && pattern[i] == u'0') {
        ++i;
    }
    if (i - 2 > kMaxDecimals) {
        return std::nullopt;
    }
    const QStringView rest = pattern.mid(i);
    if (!rest.isEmpty() && rest != u"E+##") {
        return std::nullopt;
    }
    return Pattern{static_cast<int>(i - 2), !rest.isEmpty()};
}

// A finite value as at most 15 significant decimal digits d0 d1 d2 ... where d0 has the weight
// 10^exponent. Digits at or beyond count are zero, so count may shrink to 0 for a value that
// rounds away entirely.
struct Decimal {
    std::array<char, kSignificantDigits> digits{};
    int count = 0;
    int exponent = 0;
    bool negative = false;

    char digitAt(int k) const { return k >= 0 && k < count ? digits[std::size_t(k)] : '0'; }
};

Decimal decompose(double value) {
    // The shortest exact binary expansion is not what the user typed or expects: working from
    // 15 significant digits makes 1.005 a true half and so rounds it to 1.01.
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, std::fabs(value),
                                      std::chars_format::scientific, kSignificantDigits - 1);
    Q_ASSERT(result.ec == std::errc());
    Decimal d;
    d.negative = value < 0;
    // text is "d.dddddddddddddde±x..." with exactly 15 digits.
    const char *p = text;
    d.digits[0] = *p++;
    ++p; // the '.'
    for (int k = 1; k < kSignificantDigits; ++k) {
        d.digits[std::size_t(k)] = *p++;
    }
    d.count = kSignificantDigits;
    ++p; // the 'e'
    const bool negativeExponent = *p == '-';
    ++p;
    int exponent = 0;
    while (p < result.ptr) {
        exponent = exponent * 10 + (*p++ - '0');
    }
    d.exponent = negativeExponent ? -exponent : exponent;
    return d;
}

// Keeps the first keep digits, rounding half away from zero on the decimal digits.
void roundToDigits(Decimal &d, int keep) {
    if (keep >= d.count) {
        return;
    }
    if (keep < 0) {
        // Even the first digit lies below half a unit of the last kept place.
        d.count = 0;
        return;
    }
    const bool up = d.digits[std::size_t(keep)] >= '5';
    d.count = keep;
    if (!up) {
        return;
    }
    int i = keep - 1;
    while (i >= 0 && d.digits[std::size_t(i)] == '9') {
        d.digits[std::size_t(i)] = '0';
        --i;
    }
    if (i >= 0) {
        ++d.digits[std::size_t(i)];
        return;
    }
    // All kept digits were nines (or none was kept): the carry makes a new leading 1.
    d.digits[0] = '1';
    d.count = keep > 0 ? keep : 1;
    ++d.exponent;
}

// Fixed notation: 309 integer digits for the largest double, 255 decimals, sign and point.
// Scientific needs far less. The readout runs on every pointer move, so the text is built in
// this stack buffer and turned into a QString once.
constexpr std::size_t kBufferSize = 640;

// Its text is left unset: only the first size characters are meaningful, and clearing it on
// every readout would cost more than the readout's own work.
struct Writer { // NOLINT(cppcoreguidelines-pro-type-member-init)
    std::array<char16_t, kBufferSize> text;
    std::size_t size = 0;

    void put(char c) { text[size++] = static_cast<char16_t>(c); }
};

void writeFixed(const Decimal &d, int decimals, Writer &w) {
    if (d.negative) {
        w.put('-');
    }
    if (d.exponent < 0 || d.count == 0) {
        w.put('0');
    } else {
        for (int k = 0; k <= d.exponent; ++k) {
            w.put(d.digitAt(k));
        }
    }
    w.put('.');
    for (int i = 1; i <= decimals; ++i) {
        w.put(d.digitAt(d.exponent + i));
    }
}

void writeScientific(const Decimal &d, int decimals, Writer &w) {
    if (d.negative) {
        w.put('-');
    }
    w.put(d.digitAt(0));
    w.put('.');
    for (int k = 1; k <= decimals; ++k) {
        w.put(d.digitAt(k));
    }
    w.put('E');
    const bool zero = d.count == 0 || d.digitAt(0) == '0';
    const int exponent = zero ? 0 : d.exponent;
    w.put(exponent < 0 ? '-' : '+');
    char digits[8] = {};
    const auto result = std::to_chars(digits, digits + sizeof digits, std::abs(exponent));
    for (const char *p = digits; p < result.ptr; ++p) {
        w.put(*p);
    }
}

} // namespace

bool formatNumber(double value, QStringView pattern, QString &out) {
    if (!std::isfinite(value)) {
        return false;
    }
    const std::optional<Pattern> parsed = parsePattern(pattern);
    if (!parsed) {
        return false;
    }
    Decimal d = decompose(value);
    Writer w;
    if (parsed->scientific) {
        roundToDigits(d, parsed->decimals + 1);
        writeScientific(d, parsed->decimals, w);
    } else {
        roundToDigits(d, d.exponent + parsed->decimals + 1);
        writeFixed(d, parsed->decimals, w);
    }
    // The decimal separator is "." on purpose, never the locale's: the point list is saved as
    // comma-separated text, and a locale comma would split every value in two.
    // Written into out's own buffer: a caller that formats into the same string at every
    // pointer move then needs no new allocation.
    out.resize(qsizetype(w.size));
    std::copy_n(w.text.data(), w.size, reinterpret_cast<char16_t *>(out.data()));
    return true;
}

QString buildFormatPattern(std::uint8_t exponentFlag, std::uint8_t decimals) {
    if (exponentFlag > 1) {
        return QString();
    }
    QString pattern;
    pattern.reserve(2 + decimals + 4);
    pattern += QLatin1String("0.");
    pattern.resize(2 + decimals, u'0');
    if (exponentFlag == 1) {
        pattern += QLatin1String("E+##");
    }
    return pattern;
}

} // namespace model

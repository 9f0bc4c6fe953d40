// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzzes the number formatter with every pattern the format dialog can build and arbitrary
// doubles, checking the text's shape and its value; and with arbitrary pattern text.
#include "model/NumberFormat.h"

#include <QByteArray>
#include <QString>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

void check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// Checks that the text is a sign (for a negative value), integer digits, ".", exactly decimals
// digits and, in exponent notation, "E", a sign and the exponent without leading zeros.
void checkShape(const QString &text, int decimals, bool scientific, bool negative) {
    qsizetype i = 0;
    check(text.size() > 0);
    if (negative) {
        check(text[0] == u'-');
        ++i;
    }
    const qsizetype integerStart = i;
    while (i < text.size() && isDigit(text[i])) {
        ++i;
    }
    const qsizetype integerDigits = i - integerStart;
    check(integerDigits >= 1);
    check(!scientific || integerDigits == 1);
    // No leading zero in front of another integer digit.
    check(integerDigits == 1 || text[integerStart] != u'0');
    check(i < text.size() && text[i] == u'.');
    ++i;
    for (int k = 0; k < decimals; ++k, ++i) {
        check(i < text.size() && isDigit(text[i]));
    }
    if (!scientific) {
        check(i == text.size());
        return;
    }
    // A mantissa of one digit that is 1 to 9, unless the value is zero.
    check(i + 2 < text.size() && text[i] == u'E');
    check(text[i + 1] == u'+' || text[i + 1] == u'-');
    i += 2;
    const qsizetype exponentStart = i;
    while (i < text.size() && isDigit(text[i])) {
        ++i;
    }
    check(i == text.size());
    check(i - exponentStart == 1 || text[exponentStart] != u'0');
}

void checkValue(double value, const QString &text, int decimals, bool scientific) {
    const QByteArray ascii = text.toLatin1();
    double read = 0;
    const auto [ptr, ec] = std::from_chars(ascii.constData(), ascii.constData() + ascii.size(),
                                           read, std::chars_format::general);
    // Rounding moves the value by at most half a unit of the last written place, plus the
    // rounding to 15 significant digits that comes first.
    const double magnitude = std::fabs(value);
    const double half = 0.5 * std::pow(10.0, -decimals);
    const double limit =
        (scientific ? half * magnitude * 10 : half) * (1 + 1e-9) + magnitude * 1e-14 + 1e-300;
    if (ec == std::errc::result_out_of_range) {
        // Only rounding up next to the largest double ("1.80E+308") may leave the range.
        check(magnitude + limit >= std::numeric_limits<double>::max());
        return;
    }
    check(ec == std::errc() && ptr == ascii.constData() + ascii.size());
    check(std::fabs(read - value) <= limit);
    check(value >= 0 || text.startsWith(u'-'));
}

double readDouble(const std::uint8_t *data) {
    double value = 0;
    std::memcpy(&value, data, sizeof value);
    return value;
}

// The bytes as UTF-16 code units; copied, since the input is not aligned for QChar.
QString utf16Text(const std::uint8_t *data, std::size_t size) {
    QString text(qsizetype(size / 2), Qt::Uninitialized);
    std::memcpy(text.data(), data, (size / 2) * 2);
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size < 2 + sizeof(double)) {
        return 0;
    }
    const std::uint8_t mode = data[0];
    const double value = readDouble(data + 1);
    const std::uint8_t *rest = data + 1 + sizeof(double);
    const std::size_t restSize = size - 1 - sizeof(double);

    if ((mode & 0x80) == 0) {
        const std::uint8_t flag = mode & 1;
        const std::uint8_t decimals = rest[0];
        const QString pattern = model::buildFormatPattern(flag, decimals);
        QString out = QStringLiteral("untouched");
        const bool ok = model::formatNumber(value, pattern, out);
        check(ok == std::isfinite(value));
        if (!ok) {
            check(out == u"untouched");
            return 0;
        }
        checkShape(out, decimals, flag == 1, value < 0);
        checkValue(value, out, decimals, flag == 1);
        return 0;
    }

    // Arbitrary pattern text: only the two pattern forms may ever succeed.
    const QString pattern =
        (mode & 0x40) != 0
            ? QString::fromUtf8(reinterpret_cast<const char *>(rest), qsizetype(restSize))
            : utf16Text(rest, restSize);
    QString out = QStringLiteral("untouched");
    if (!model::formatNumber(value, pattern, out)) {
        check(out == u"untouched");
        return 0;
    }
    check(std::isfinite(value));
    const bool scientific = pattern.endsWith(u"E+##");
    const qsizetype zeros = pattern.size() - 2 - (scientific ? 4 : 0);
    check(pattern.startsWith(u"0.") && zeros >= 0 && zeros <= 255);
    check(pattern == model::buildFormatPattern(scientific ? 1 : 0, std::uint8_t(zeros)));
    checkShape(out, int(zeros), scientific, value < 0);
    return 0;
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/NumberText.h"

#include <QVarLengthArray>
#include <charconv>
#include <cmath>
#include <system_error>

namespace model {

namespace {

bool isAsciiDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// Length of the run of ASCII digits starting at from.
qsizetype digitRun(QStringView text, qsizetype from) {
    qsizetype i = from;
    while (i < text.size() && isAsciiDigit(text[i])) {
        ++i;
    }
    return i - from;
}

// The text without surrounding white space when it follows the number rule, else nothing.
std::optional<QStringView> numberBody(QStringView text) {
    const QStringView body = text.trimmed();
    qsizetype i = 0;
    if (i < body.size() && (body[i] == u'+' || body[i] == u'-')) {
        ++i;
    }
    const qsizetype integerDigits = digitRun(body, i);
    if (integerDigits == 0) {
        return std::nullopt;
    }
    i += integerDigits;
    if (i < body.size() && body[i] == u'.') {
        ++i;
        const qsizetype fractionDigits = digitRun(body, i);
        if (fractionDigits == 0) {
            return std::nullopt;
        }
        i += fractionDigits;
    }
    if (i != body.size()) {
        return std::nullopt;
    }
    return body;
}

using AsciiBuffer = QVarLengthArray<char, 64>;

// Appends already validated text (digits, signs, ".", "E") as ASCII. std::from_chars takes no
// leading "+", so a plus sign in front of the mantissa is left out.
void appendAscii(AsciiBuffer &buffer, QStringView text, bool dropLeadingPlus) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (i == 0 && dropLeadingPlus && text[i] == u'+') {
            continue;
        }
        buffer.append(static_cast<char>(text[i].unicode()));
    }
}

template <typename T> std::optional<T> convert(const AsciiBuffer &buffer) {
    T value{};
    const char *const end = buffer.constData() + buffer.size();
    const auto [ptr, ec] = std::from_chars(buffer.constData(), end, value);
    // from_chars reports both overflow and underflow to zero as result_out_of_range.
    if (ec != std::errc() || ptr != end || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

template <typename T> std::optional<T> parseBody(QStringView text) {
    const std::optional<QStringView> body = numberBody(text);
    if (!body) {
        return std::nullopt;
    }
    AsciiBuffer buffer;
    appendAscii(buffer, *body, true);
    return convert<T>(buffer);
}

} // namespace

bool isNumberText(QStringView text) {
    return numberBody(text).has_value();
}

std::optional<double> parseNumberText(QStringView text) {
    return parseBody<double>(text);
}

std::optional<float> parseSingleText(QStringView text) {
    return parseBody<float>(text);
}

bool isExponentText(QStringView text) {
    const QStringView body = text.trimmed();
    if (body.isEmpty() || body[0] != u'E') {
        return false;
    }
    qsizetype i = 1;
    if (i < body.size() && (body[i] == u'+' || body[i] == u'-')) {
        ++i;
    }
    const qsizetype digits = digitRun(body, i);
    return digits > 0 && i + digits == body.size();
}

std::optional<double> parseScaledNumberText(QStringView valueText, QStringView exponentText) {
    const std::optional<QStringView> body = numberBody(valueText);
    if (!body || !isExponentText(exponentText)) {
        return std::nullopt;
    }
    AsciiBuffer buffer;
    appendAscii(buffer, *body, true);
    appendAscii(buffer, exponentText.trimmed(), false);
    return convert<double>(buffer);
}

QString shortestFloatText(float v) {
    if (!std::isfinite(v)) {
        return QString();
    }
    // The shortest digits that read back as v, in scientific form "d.ddde+XX"; laid out below in
    // fixed notation. (Fixed to_chars would print the exact binary integer of a large float,
    // "100000002004087734272" for 1e20f, which is longer than needed.)
    char scientific[32];
    const auto result = std::to_chars(scientific, scientific + sizeof scientific, std::fabs(v),
                                      std::chars_format::scientific);
    if (result.ec != std::errc()) {
        return QString();
    }
    char digits[16];
    int digitCount = 0;
    const char *p = scientific;
    for (; p < result.ptr && *p != 'e'; ++p) {
        if (*p != '.') {
            digits[digitCount++] = *p;
        }
    }
    int exponent = 0;
    std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), result.ptr, exponent);

    // At most 39 integer digits (largest float) or 45 decimals (smallest subnormal). A negative
    // zero gets no sign: "-0" is no position worth showing.
    char text[64];
    int size = 0;
    if (v < 0) {
        text[size++] = '-';
    }
    if (exponent < 0) {
        text[size++] = '0';
        text[size++] = '.';
        for (int i = -1; i > exponent; --i) {
            text[size++] = '0';
        }
        for (int i = 0; i < digitCount; ++i) {
            text[size++] = digits[i];
        }
    } else {
        for (int i = 0; i <= exponent; ++i) {
            text[size++] = i < digitCount ? digits[i] : '0';
        }
        if (digitCount > exponent + 1) {
            text[size++] = '.';
            for (int i = exponent + 1; i < digitCount; ++i) {
                text[size++] = digits[i];
            }
        }
    }
    return QString::fromLatin1(text, size);
}

} // namespace model

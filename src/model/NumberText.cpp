#include "model/NumberText.h"

#include <QVarLengthArray>

#include <charconv>
#include <cmath>
#include <system_error>

namespace {

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Length of the run of ASCII digits starting at from.
qsizetype digitRun(QStringView text, qsizetype from)
{
    qsizetype i = from;
    while (i < text.size() && isAsciiDigit(text[i])) {
        ++i;
    }
    return i - from;
}

// The text without surrounding white space when it follows the number rule, else nothing.
std::optional<QStringView> numberBody(QStringView text)
{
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
void appendAscii(AsciiBuffer &buffer, QStringView text, bool dropLeadingPlus)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (i == 0 && dropLeadingPlus && text[i] == u'+') {
            continue;
        }
        buffer.append(static_cast<char>(text[i].unicode()));
    }
}

template <typename T> std::optional<T> convert(const AsciiBuffer &buffer)
{
    T value{};
    const char *const end = buffer.constData() + buffer.size();
    const auto [ptr, ec] = std::from_chars(buffer.constData(), end, value);
    // from_chars reports both overflow and underflow to zero as result_out_of_range.
    if (ec != std::errc() || ptr != end || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

template <typename T> std::optional<T> parseBody(QStringView text)
{
    const std::optional<QStringView> body = numberBody(text);
    if (!body) {
        return std::nullopt;
    }
    AsciiBuffer buffer;
    appendAscii(buffer, *body, true);
    return convert<T>(buffer);
}

} // namespace

bool isNumberText(QStringView text)
{
    return numberBody(text).has_value();
}

std::optional<double> parseNumberText(QStringView text)
{
    return parseBody<double>(text);
}

std::optional<float> parseSingleText(QStringView text)
{
    return parseBody<float>(text);
}

bool isExponentText(QStringView text)
{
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

std::optional<double> parseScaledNumberText(QStringView valueText, QStringView exponentText)
{
    const std::optional<QStringView> body = numberBody(valueText);
    if (!body || !isExponentText(exponentText)) {
        return std::nullopt;
    }
    AsciiBuffer buffer;
    appendAscii(buffer, *body, true);
    appendAscii(buffer, exponentText.trimmed(), false);
    return convert<double>(buffer);
}

QString shortestFloatText(float v)
{
    // A negative zero would read "-0"; a position has no sign of zero worth showing.
    const float value = v == 0.0f ? 0.0f : v;
    // Fixed notation of the largest float needs 39 digits, of the smallest subnormal 45
    // decimals after "0.", so 64 characters hold any finite value and "inf"/"nan".
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (result.ec != std::errc()) {
        return QString();
    }
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

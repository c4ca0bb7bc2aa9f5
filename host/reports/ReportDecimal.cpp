/*
 * Turns integers, doubles and decimal text into counts of 10^-12 units, adds them and writes them
 * through DecimalDigits. A value is either exact, held in units_, or inexact, held in approx_;
 * exact_ says which one to read. Adding keeps a sum exact while both sides are and the 128-bit
 * count does not overflow; after that, further additions leave it inexact.
 */
#include "ReportDecimal.h"

#include <charconv>
#include <cmath>

namespace {
constexpr ReportInt128 unit = ReportInt128(1'000'000'000'000LL); // 10^scale
static_assert(ReportDecimal::scale == 12);
} // namespace

ReportDecimal ReportDecimal::fromInteger(qint64 value)
{
    ReportDecimal d;
    // 5 becomes 5,000,000,000,000 units. Even the largest 64-bit value gives about 9.2e30, well
    // inside 128 bits, so this cannot overflow.
    d.units_ = ReportInt128(value) * unit;
    return d;
}

std::optional<ReportDecimal> ReportDecimal::fromDigits(const DecimalDigits &digits, double approx)
{
    ReportDecimal d;
    if (const auto units = digits.scaled(scale)) {
        d.units_ = *units;
    } else {
        if (!std::isfinite(approx))
            return std::nullopt;
        d.exact_ = false;
        d.approx_ = approx;
    }
    return d;
}

std::optional<ReportDecimal> ReportDecimal::fromDouble(double value)
{
    const auto digits = DecimalDigits::fromDouble(value);
    if (!digits)
        return std::nullopt;
    return fromDigits(*digits, value);
}

std::optional<ReportDecimal> ReportDecimal::fromValue(const QVariant &value)
{
    if (value.isNull())
        return ReportDecimal();
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
        return fromInteger(value.toLongLong());
    // Kept apart from the other integers because toLongLong() cannot hold values above 2^63 - 1.
    case QMetaType::ULongLong: {
        ReportDecimal d;
        d.units_ = ReportInt128(value.toULongLong()) * unit;
        return d;
    }
    case QMetaType::Double:
    case QMetaType::Float:
        return fromDouble(value.toDouble());
    default: {
        const QString text = value.toString();
        const auto digits = DecimalDigits::fromText(text);
        if (!digits)
            return std::nullopt;
        return fromDigits(*digits, text.trimmed().toDouble());
    }
    }
}

ReportDecimal &ReportDecimal::operator+=(const ReportDecimal &other)
{
    if (exact_ && other.exact_) {
        ReportInt128 sum;
        if (!__builtin_add_overflow(units_, other.units_, &sum)) {
            units_ = sum;
            return *this;
        }
    }
    approx_ = toDouble() + other.toDouble();
    exact_ = false;
    return *this;
}

bool ReportDecimal::isFinite() const
{
    return exact_ || std::isfinite(approx_);
}

double ReportDecimal::toDouble() const
{
    if (!exact_)
        return approx_;
    // Through the digits, so that the double is the one nearest to the decimal.
    char text[64];
    const DecimalDigits digits = DecimalDigits::fromScaled(units_, scale);
    int n = digits.write(scale, false, text);
    // from_chars takes only a point as decimal separator, whatever the locale. The digits were
    // written ungrouped, so the comma can only be the decimal one.
    for (int i = 0; i < n; ++i) {
        if (text[i] == ',')
            text[i] = '.';
    }
    double value = 0;
    std::from_chars(text, text + n, value);
    return value;
}

int ReportDecimal::write(int decimals, bool grouped, char *out) const
{
    if (exact_)
        return DecimalDigits::fromScaled(units_, scale).write(decimals, grouped, out);
    const auto digits = DecimalDigits::fromDouble(approx_);
    return digits ? digits->write(decimals, grouped, out) : 0;
}

QString ReportDecimal::toString(int decimals) const
{
    char out[DecimalDigits::maxChars];
    // A value that is not finite writes 0 characters and gives an empty string.
    QString text = QString::fromLatin1(out, write(decimals, false, out));
    text.replace(u',', u'.');
    return text;
}

/*
 * Builds a number as a sign, a string of digits and the position of the decimal point, then rounds
 * it on those digits. The value is 0.DIGITS times 10^point_: digits "125" with point_ 2 are 12.5,
 * and "5" with point_ -2 is 0.005. The from functions all bring zero to the single digit '0' with
 * point_ 1 and no sign. write and scaled read any position outside the digits as zero, so neither
 * needs the digits padded to the decimals asked for.
 */
#include "DecimalDigits.h"

#include <charconv>
#include <cmath>

// Holds the magnitude of the most negative 128-bit value, which the signed type cannot.
__extension__ typedef unsigned __int128 UInt128;

DecimalDigits DecimalDigits::fromUnsigned(quint64 value)
{
    DecimalDigits d;
    // The largest 64-bit value has 20 digits, so the conversion always fits.
    char buffer[24];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    Q_UNUSED(ec);
    d.digits_.append(buffer, qsizetype(end - buffer));
    d.point_ = int(end - buffer);
    return d;
}

DecimalDigits DecimalDigits::fromInteger(qint64 value)
{
    // The magnitude of INT64_MIN does not fit a qint64: taken as unsigned.
    const quint64 magnitude = value < 0 ? 0 - quint64(value) : quint64(value);
    DecimalDigits d = fromUnsigned(magnitude);
    d.negative_ = value < 0;
    return d;
}

DecimalDigits DecimalDigits::fromScaled(ReportInt128 value, int scale)
{
    // 1250 with scale 2 gives digits "1250" and point_ 2, that is 12.50; trailing zeros are kept
    // and count in decimalsPresent.
    DecimalDigits d;
    d.negative_ = value < 0;
    UInt128 magnitude = value < 0 ? UInt128(0) - UInt128(value) : UInt128(value);
    // A 128-bit magnitude has at most 39 digits; they come out lowest first and are turned round
    // below.
    char reversed[48];
    int n = 0;
    // A do loop, so that zero still yields one digit.
    do {
        reversed[n++] = char('0' + int(magnitude % 10));
        magnitude /= 10;
    } while (magnitude != 0);
    for (int i = n - 1; i >= 0; --i)
        d.digits_.append(reversed[i]);
    // Zero drops its scale: 0 with scale 2 would otherwise get point_ -1 instead of the common
    // form of zero.
    if (n == 1 && reversed[0] == '0') {
        d.negative_ = false;
        d.point_ = 1;
    } else {
        d.point_ = n - scale;
    }
    return d;
}

std::optional<DecimalDigits> DecimalDigits::fromDouble(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    // As "d.ddde+XX": below 10^15, the 15 significant digits that a double holds for certain
    // (what was stored as 5033.155, or summed to it in doubles as 5033.154999999997, is 5033.155);
    // from there on the shortest digits that read back as the double, so that every whole digit
    // it has is written.
    char buffer[40];
    const auto [end, ec] =
        std::fabs(value) < 1e15
            ? std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific,
                            14)
            : std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    if (ec != std::errc())
        return std::nullopt;
    DecimalDigits d;
    const char *c = buffer;
    if (*c == '-') {
        d.negative_ = true;
        ++c;
    }
    for (; c < end && *c != 'e'; ++c) {
        if (*c != '.')
            d.digits_.append(*c);
    }
    int exponent = 0;
    // from_chars takes a '-' but no '+', so a plus sign is stepped over.
    if (c < end)
        std::from_chars(c + 1 + (c[1] == '+' ? 1 : 0), end, exponent);
    // Scientific form has one digit before the point: 5.03315500000000e+03 gives point_ 4.
    d.point_ = exponent + 1;
    // The fixed 14 decimals leave padding zeros; without this decimalsPresent would count them.
    // The point is counted from the left, so dropping digits at the end does not move the value.
    while (d.digits_.size() > 1 && d.digits_.back() == '0')
        d.digits_.removeLast();
    // Also turns negative zero into plain zero.
    if (d.digits_.size() == 1 && d.digits_.front() == '0') {
        d.negative_ = false;
        d.point_ = 1;
    }
    return d;
}

std::optional<DecimalDigits> DecimalDigits::fromText(QStringView text)
{
    text = text.trimmed();
    DecimalDigits d;
    qsizetype i = 0;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        d.negative_ = text[i] == u'-';
        ++i;
    }
    int whole = 0; // digits before the point, leading zeros left out
    bool any = false;
    bool significant = false;
    int droppedAfterPoint = 0; // zeros after the point before the first significant digit
    for (; i < text.size() && text[i].isDigit(); ++i) {
        any = true;
        // Leading zeros count as a digit seen, so "000" is a valid number, but are not stored.
        if (text[i] == u'0' && !significant)
            continue;
        significant = true;
        d.digits_.append(char(text[i].unicode()));
        ++whole;
    }
    if (i < text.size() && text[i] == u'.') {
        for (++i; i < text.size() && text[i].isDigit(); ++i) {
            any = true;
            if (text[i] == u'0' && !significant) {
                // Each of these zeros moves the point one place left: "0.0050" stores "50" with
                // two dropped, so point_ is -2.
                ++droppedAfterPoint;
                continue;
            }
            significant = true;
            d.digits_.append(char(text[i].unicode()));
        }
    }
    if (!any)
        return std::nullopt;
    long exponent = 0;
    if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        bool negativeExponent = false;
        if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
            negativeExponent = text[i] == u'-';
            ++i;
        }
        // An 'e' must be followed by at least one digit: "1e" and "1e+" are refused.
        if (i == text.size() || !text[i].isDigit())
            return std::nullopt;
        for (; i < text.size() && text[i].isDigit(); ++i) {
            // Further digits are read but no longer added, which keeps a very long exponent from
            // overflowing; the value is by then far outside both limits below.
            if (exponent < 1'000'000)
                exponent = exponent * 10 + text[i].digitValue();
        }
        if (negativeExponent)
            exponent = -exponent;
    }
    // Anything left over, such as the comma in "1,5", makes the whole text invalid.
    if (i != text.size())
        return std::nullopt;
    // Tested before the limits on the point, so that zero with a huge exponent is still zero.
    if (!significant) {
        d.digits_.clear();
        d.digits_.append('0');
        d.negative_ = false;
        d.point_ = 1;
        return d;
    }
    // "12.5e3" has two whole digits and exponent 3, so the point stands after five digits: 12500.
    const long point = long(whole) - droppedAfterPoint + exponent;
    if (point > maxWholeDigits)
        return std::nullopt;
    // Far below the smallest decimal a report writes: zero.
    if (point < -1000) {
        d.digits_.clear();
        d.digits_.append('0');
        d.negative_ = false;
        d.point_ = 1;
        return d;
    }
    d.point_ = int(point);
    return d;
}

int DecimalDigits::write(int decimals, bool grouped, char *out) const
{
    decimals = qBound(0, decimals, maxDecimals);
    const int whole = qMax(point_, 0);
    // Zero, or negative when the number starts with zeros after the point: for 0.005 point_ is -2,
    // and digitAt supplies those zeros for the negative positions.
    const int first = point_ - whole; // position in digits_ of the first digit kept
    const auto digitAt = [&](int k) { return k >= 0 && k < digits_.size() ? digits_[k] : '0'; };
    // kept[0] takes a carry out of the rounding.
    char kept[1 + maxWholeDigits + maxDecimals];
    const int count = whole + decimals;
    kept[0] = '0';
    for (int i = 0; i < count; ++i)
        kept[1 + i] = digitAt(first + i);
    // Only the first dropped digit decides, and the sign plays no part, which is what rounds
    // halves away from zero. 9.99 with one decimal is kept as 0,9,9; the next 9 carries through
    // both nines into kept[0], giving 10,0.
    if (digitAt(point_ + decimals) >= '5') {
        int i = count;
        while (i >= 0 && kept[i] == '9')
            kept[i--] = '0';
        if (i >= 0)
            ++kept[i];
    }
    // The whole part without leading zeros (at least one digit).
    int start = 0;
    while (start < whole && kept[start] == '0')
        ++start;
    const int wholeEnd = 1 + whole; // one past the whole digits in kept
    // Looks at the rounded digits, so -0.004 with two decimals is written 0,00 without a sign.
    bool zero = true;
    for (int i = start; i < 1 + count; ++i) {
        if (kept[i] != '0') {
            zero = false;
            break;
        }
    }
    char *o = out;
    if (negative_ && !zero)
        *o++ = '-';
    if (start >= wholeEnd) {
        *o++ = '0';
    } else {
        const int n = wholeEnd - start;
        for (int i = 0; i < n; ++i) {
            // A dot goes in where a multiple of three digits is still to come: of the seven digits
            // of 1234567, before the 2 and the 5.
            if (grouped && i > 0 && (n - i) % 3 == 0)
                *o++ = '.';
            *o++ = kept[start + i];
        }
    }
    if (decimals > 0) {
        *o++ = ',';
        for (int i = 0; i < decimals; ++i)
            *o++ = kept[wholeEnd + i];
    }
    return int(o - out);
}

std::optional<ReportInt128> DecimalDigits::scaled(int decimals) const
{
    // 10^38 passes the range of a 128-bit integer.
    if (point_ + decimals > 38)
        return std::nullopt;
    const auto digitAt = [&](int k) { return k >= 0 && k < digits_.size() ? digits_[k] - '0' : 0; };
    UInt128 units = 0;
    // Reads past the stored digits as zeros: 12.5 with two decimals takes 1, 2, 5, 0 and gives
    // 1250.
    for (int k = 0; k < point_ + decimals; ++k)
        units = units * 10 + UInt128(digitAt(k));
    // Rounded on the magnitude before the sign is put back, so -12.5 with no decimals becomes -13,
    // as write has it.
    if (digitAt(point_ + decimals) >= 5)
        ++units;
    if (units > UInt128(~UInt128(0) >> 1))
        return std::nullopt;
    const ReportInt128 magnitude = ReportInt128(units);
    return negative_ ? -magnitude : magnitude;
}

#pragma once
// A number as its decimal digits, read from what a driver hands out (a whole number, a double, the
// text of a decimal) and written with a chosen number of decimals, rounded half away from zero on
// the digits themselves. A double is taken by its shortest digits that read back as the same
// double (0.1 is "0.1", not 0.1000000000000000055...), so what was stored as 5033.155 rounds as
// 5033.155 does. Large magnitudes keep every digit: 1e300 writes 301 of them.
#include "reports_export.h"

#include <QStringView>
#include <QVarLengthArray>
#include <QtGlobal>
#include <optional>

__extension__ typedef __int128 ReportInt128;

class OMV_REPORTS_EXPORT DecimalDigits
{
public:
    // The most digits before the point that a number may have (a double reaches 309).
    static constexpr int maxWholeDigits = 320;
    // The characters write needs at most, grouped, with up to maxDecimals decimals.
    static constexpr int maxDecimals = 18;
    static constexpr int maxChars = 1 + maxWholeDigits + maxWholeDigits / 3 + 1 + maxDecimals;

    static DecimalDigits fromInteger(qint64 value);
    static DecimalDigits fromUnsigned(quint64 value);
    // value / 10^scale.
    static DecimalDigits fromScaled(ReportInt128 value, int scale);
    // nullopt when not finite.
    static std::optional<DecimalDigits> fromDouble(double value);
    // Decimal text in the C form ("-12.50", "5033.1550000000000000", "1e300", " 7 "); nullopt for
    // anything else ("abc", "NaN", "Infinity", "1,5") and for more than maxWholeDigits digits
    // before the point.
    static std::optional<DecimalDigits> fromText(QStringView text);

    bool negative() const { return negative_; }
    // Digits after the point as the value has them (0 for a whole number).
    int decimalsPresent() const { return qMax(0, int(digits_.size()) - point_); }
    // Written into out (maxChars long) with exactly `decimals` decimals (at most maxDecimals),
    // ',' before them and, grouped, '.' between groups of three; the count of characters.
    int write(int decimals, bool grouped, char *out) const;
    // The value rounded to `decimals` decimals as a count of 10^-decimals units; nullopt when it
    // does not fit.
    std::optional<ReportInt128> scaled(int decimals) const;

private:
    bool negative_ = false;
    QVarLengthArray<char, 40> digits_; // significant digits, no leading zeros ('0' for zero)
    int point_ = 1;                    // digits before the point (may be <= 0 or past the end)
};

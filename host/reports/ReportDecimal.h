#pragma once
// An amount summed in decimal, as the subtotals and totals of a report are: a 128-bit count of
// 10^-12 units, so money adds up to the cent on every engine (0.1 + 0.2 is 0.3; a numeric of the
// database keeps its digits). Exact up to about 1.7e26; a sum that leaves that range (a 1e300 in
// a column) goes on as a double and says so with isExact().
#include "DecimalDigits.h"
#include "reports_export.h"

#include <QString>
#include <QVariant>
#include <optional>

class OMV_REPORTS_EXPORT ReportDecimal
{
public:
    static constexpr int scale = 12;

    ReportDecimal() = default; // zero

    static ReportDecimal fromInteger(qint64 value);
    // nullopt when not finite.
    static std::optional<ReportDecimal> fromDouble(double value);
    // The number a driver's value holds: a whole number, a double, or decimal text (a numeric
    // read as text). nullopt for what is no number, or not finite; a null value is zero.
    static std::optional<ReportDecimal> fromValue(const QVariant &value);

    ReportDecimal &operator+=(const ReportDecimal &other);
    friend bool operator==(const ReportDecimal &a, const ReportDecimal &b)
    {
        return a.exact_ == b.exact_ && (a.exact_ ? a.units_ == b.units_ : a.approx_ == b.approx_);
    }

    bool isExact() const { return exact_; }
    // False only for an inexact sum that overflowed a double.
    bool isFinite() const;
    // The nearest double (a spreadsheet's cell).
    double toDouble() const;
    // Written the Brazilian way into out (DecimalDigits::maxChars long): the count of characters,
    // 0 when not finite.
    int write(int decimals, bool grouped, char *out) const;
    // The C form with `decimals` decimals, "-1234.50" (for logs and tests).
    QString toString(int decimals) const;

private:
    static std::optional<ReportDecimal> fromDigits(const DecimalDigits &digits, double approx);

    ReportInt128 units_ = 0;
    double approx_ = 0; // the value when not exact
    bool exact_ = true;
};

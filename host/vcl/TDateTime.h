#pragma once
// The VCL date-time: a day number whose day 0 is 1899-12-30, with the time of day as the fraction
// (0.5 is noon). Only non-negative values are used by the screens.
#include "vcl_export.h"

#include <QDateTime>
#include <QMetaType>

class OMV_VCL_EXPORT TDateTime
{
public:
    constexpr TDateTime() = default;
    constexpr explicit TDateTime(double value) : value_(value) {}

    static TDateTime fromDate(QDate date);
    static TDateTime fromDateTime(const QDateTime &dateTime);
    // The last whole second of a day: 23:59:59 as a fraction of a day.
    static constexpr double endOfDay() { return 86399.0 / 86400.0; }

    constexpr double value() const { return value_; }
    QDate date() const;
    // Local time without a zone, to the millisecond.
    QDateTime toDateTime() const;

    friend constexpr bool operator==(TDateTime a, TDateTime b) { return a.value_ == b.value_; }
    friend constexpr auto operator<=>(TDateTime a, TDateTime b) { return a.value_ <=> b.value_; }
    friend constexpr TDateTime operator+(TDateTime a, double days)
    {
        return TDateTime(a.value_ + days);
    }

private:
    double value_ = 0.0;
};

Q_DECLARE_METATYPE(TDateTime)

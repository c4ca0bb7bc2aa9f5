/*
 * Converts between Qt dates and day counts: the floor of the value is the day, the remainder the
 * time.
 */
#include "TDateTime.h"

#include <cmath>

namespace {
const QDate epoch(1899, 12, 30);
constexpr qint64 msPerDay = 86'400'000;
} // namespace

TDateTime TDateTime::fromDate(QDate date)
{
    return TDateTime(static_cast<double>(epoch.daysTo(date)));
}

TDateTime TDateTime::fromDateTime(const QDateTime &dateTime)
{
    const double days = static_cast<double>(epoch.daysTo(dateTime.date()));
    const double fraction = static_cast<double>(dateTime.time().msecsSinceStartOfDay()) / msPerDay;
    return TDateTime(days + fraction);
}

QDate TDateTime::date() const
{
    return epoch.addDays(static_cast<qint64>(std::floor(value_)));
}

QDateTime TDateTime::toDateTime() const
{
    const double day = std::floor(value_);
    qint64 ms = std::llround((value_ - day) * msPerDay);
    qint64 dayNumber = static_cast<qint64>(day);
    // For 1.999999999999 the product rounds to 86,400,000 ms, one past the largest time QTime
    // accepts, so the result becomes day 2 at 00:00.
    if (ms >= msPerDay) { // rounding reached the next midnight
        ms -= msPerDay;
        ++dayNumber;
    }
    return QDateTime(epoch.addDays(dayNumber), QTime::fromMSecsSinceStartOfDay(int(ms)));
}

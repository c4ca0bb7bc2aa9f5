#pragma once
// One value of a generated row, independent of the engine it is written to. SqlDialect turns it
// into what the engine's driver binds; dates and times are local wall-clock values with no zone.

#include <QString>
#include <QtGlobal>

#include <variant>

struct DemoDate
{
    qint64 julianDay = 0;
};

struct DemoDateTime
{
    qint64 julianDay = 0;
    int secondsOfDay = 0;
};

// An exact decimal: units / 10^scale (12.34 is {1234, 2}).
struct DemoDecimal
{
    qint64 units = 0;
    int scale = 0;
};

// std::monostate is SQL NULL.
using DemoValue =
    std::variant<std::monostate, qint64, QString, DemoDecimal, DemoDate, DemoDateTime>;

#pragma once
// Values between Qt and libpq's text format, as the Qt PostgreSQL driver exchanges them, so that
// a report reads the same through either. Parameters: the text the server would have taken from
// the literal that driver writes for the value (date-times as an instant; for a DATE, TIME or
// TIMESTAMP parameter, the wall-clock time of that instant in the session's zone, as the server's
// own cast of that literal gives). Columns: the types that driver gives with low-precision
// doubles (booleans, int2/int4 as int, int8 as qlonglong (negative) or qulonglong, numeric and
// floats as double, dates, times, date-times in local time, bytea as QByteArray, anything else as
// QString; NULL as a null value of that type).
#include <QByteArray>
#include <QTimeZone>
#include <QVariant>
#include <optional>

using PostgresOid = unsigned int;

// The parameter's text for a parameter of the given type; nullopt for SQL NULL.
std::optional<QByteArray> postgresParameterText(const QVariant &value, PostgresOid type,
                                                const QTimeZone &sessionZone);

// A column value in text format (null when isNull).
QVariant postgresColumnValue(const char *text, int length, bool isNull, PostgresOid type);

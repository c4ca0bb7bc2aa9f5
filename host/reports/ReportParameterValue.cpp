/*
 * Reads a parameter's JSON value as its declared field type, giving either a QVariant or a
 * Portuguese phrase for what was expected. The switch in readReportParameterValue picks the rule
 * for the type: integer types share wholeNumber with their own range, and date and time types go
 * to readDateOrTime. Nothing is converted across JSON kinds, so the text "12" is refused for an
 * integer parameter. No state is kept between calls.
 */
#include "ReportParameterValue.h"

#include <vcl/FieldTypeName.h>
#include <vcl/TDateTime.h>

#include <QDateTime>
#include <QTime>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// The phrase must not be empty: ok() looks only at the problem text, so an empty one would pass as
// success with an invalid value.
ReportParameterValueResult fail(const QString &expected)
{
    return {QVariant(), expected};
}

// A JSON number that is a whole number between min and max (JSON has no integers of its own).
bool wholeNumber(const QJsonValue &json, double min, double max, double *out)
{
    if (!json.isDouble())
        return false;
    const double v = json.toDouble();
    // Infinity equals its own trunc, so it needs the isfinite test. 2.0 passes as 2 and 2.5 is
    // refused; out is written only on success.
    if (!std::isfinite(v) || std::trunc(v) != v || v < min || v > max)
        return false;
    *out = v;
    return true;
}

ReportParameterValueResult readDateOrTime(const QJsonValue &json, TFieldType type)
{
    const QString text = json.toString();
    if (type == ftTime) {
        const QTime time = QTime::fromString(text, u"HH:mm:ss"_s);
        if (!json.isString() || !time.isValid())
            return fail(u"uma hora \"HH:MM:SS\""_s);
        // A TDateTime holds the time as a fraction of a day: 18:00:00 is 64800000 ms, and divided
        // by 86400000 gives 0.75.
        return {QVariant::fromValue(TDateTime(time.msecsSinceStartOfDay() / 86400000.0)), {}};
    }
    const QDate date = QDate::fromString(text, u"yyyy-MM-dd"_s);
    if (type == ftDate) {
        if (!json.isString() || !date.isValid())
            return fail(u"uma data \"AAAA-MM-DD\""_s);
        return {QVariant::fromValue(TDateTime::fromDate(date)), {}};
    }
    // The date alone is tried first; a text that also has a time does not match that format and
    // goes on to the full one below.
    if (json.isString() && date.isValid())
        return {QVariant::fromValue(TDateTime::fromDate(date)), {}};
    const QDateTime dateTime = QDateTime::fromString(text, u"yyyy-MM-ddTHH:mm:ss"_s);
    if (!json.isString() || !dateTime.isValid())
        return fail(u"uma data e hora \"AAAA-MM-DDTHH:MM:SS\""_s);
    return {QVariant::fromValue(TDateTime::fromDateTime(dateTime)), {}};
}

} // namespace

ReportParameterValueResult readReportParameterValue(const QJsonValue &json, TFieldType type)
{
    double whole = 0;
    switch (type) {
    case ftString:
    case ftFixedChar:
    case ftWideString:
    case ftMemo:
        if (!json.isString())
            return fail(u"um texto"_s);
        return {json.toString(), {}};
    case ftSmallint:
        // The range is checked on the double before the cast, so int(whole) cannot overflow or
        // lose digits.
        if (!wholeNumber(json, -32768, 32767, &whole))
            return fail(u"um número inteiro de -32768 a 32767"_s);
        return {int(whole), {}};
    case ftWord:
        if (!wholeNumber(json, 0, 65535, &whole))
            return fail(u"um número inteiro de 0 a 65535"_s);
        return {int(whole), {}};
    case ftInteger:
        if (!wholeNumber(json, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(),
                         &whole))
            return fail(u"um número inteiro de 32 bits"_s);
        return {int(whole), {}};
    case ftLargeint:
        // Beyond 2^53 a JSON number is no longer exact: refuse it rather than bind another value.
        if (!wholeNumber(json, -9007199254740992.0, 9007199254740992.0, &whole))
            return fail(u"um número inteiro de até 9007199254740992 em valor absoluto"_s);
        return {qint64(whole), {}};
    case ftFloat:
    case ftCurrency:
    case ftBCD:
        if (!json.isDouble() || !std::isfinite(json.toDouble()))
            return fail(u"um número"_s);
        return {json.toDouble(), {}};
    case ftBoolean:
        if (!json.isBool())
            return fail(u"true ou false"_s);
        return {json.toBool(), {}};
    case ftDate:
    case ftTime:
    case ftDateTime:
        return readDateOrTime(json, type);
    // A text stays a QString even when it looks like a date.
    case ftUnknown:
        // No declared type: the value gives it, as a value given by the screen would.
        if (json.isString())
            return {json.toString(), {}};
        if (json.isBool())
            return {json.toBool(), {}};
        // Whole numbers are tried before doubles: 3 becomes an int, while 3.5 and 3000000000 (too
        // large for an int) become doubles.
        if (wholeNumber(json, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(),
                        &whole))
            return {int(whole), {}};
        if (json.isDouble() && std::isfinite(json.toDouble()))
            return {json.toDouble(), {}};
        return fail(u"um texto, um número ou true/false"_s);
    }
    // Every case above returns, so only a type without a case gets here, whatever its value.
    return fail(u"um valor do tipo %1"_s.arg(fieldTypeName(type)));
}

/*
 * Turns QVariant values into the Brazilian text of report columns, and reads numbers, date-times
 * and calendar fields out of them. Numbers go through DecimalDigits, chosen by the variant's
 * stored type, into a stack buffer whose character count becomes the length of the text. Dates in
 * full ISO text are rearranged character by character; the rest go through reportDateTime, which
 * parses. The two column formatters for variants share one routine and differ only in digit
 * grouping. No state is kept between calls, and a value that cannot be read as the number or date
 * asked for gives an empty text, 0 or nullopt, not an error.
 */
#include "ReportValueFormat.h"

#include <charconv>
#include <cmath>

using namespace Qt::StringLiterals;

int brazilianNumberChars(double value, int decimals, bool grouped, char *out)
{
    const auto digits = DecimalDigits::fromDouble(value);
    return digits ? digits->write(decimals, grouped, out) : 0;
}

namespace {
// The stored type picks the reading, so that whole numbers never pass through a double, which
// loses digits above 2^53: 9007199254740993 would come out as 9007199254740992.
std::optional<DecimalDigits> digitsOf(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort: return DecimalDigits::fromInteger(value.toLongLong());
    // Kept apart from the signed types because a value above 9223372036854775807 does not fit a
    // qlonglong.
    case QMetaType::ULongLong: return DecimalDigits::fromUnsigned(value.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float: return DecimalDigits::fromDouble(value.toDouble());
    case QMetaType::QString:
        // The cast to QString holds only because the case has just matched the stored type; it
        // reads the string in place.
        return DecimalDigits::fromText(*static_cast<const QString *>(value.constData()));
    default: return DecimalDigits::fromText(value.toString());
    }
}
} // namespace

int reportNumberChars(const QVariant &value, int decimals, bool grouped, char *out)
{
    // A null variant can still have a number type, and would then be written as 0 instead of
    // nothing.
    if (value.isNull())
        return 0;
    const auto digits = digitsOf(value);
    return digits ? digits->write(decimals, grouped, out) : 0;
}

QString formatReportCode(const QVariant &value)
{
    if (value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::QString: return value.toString();
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float: {
        // The digits as the value has them: 123.0 is 123, 12.5 stays 12,5.
        const auto digits = digitsOf(value);
        if (!digits)
            return {};
        char out[brazilianNumberMaxChars];
        // With as many decimals as the digits have, nothing is rounded; without grouping, 1234567
        // does not become 1.234.567.
        return QString::fromLatin1(out, digits->write(digits->decimalsPresent(), false, out));
    }
    default: return value.toString();
    }
}

QString formatBrazilianNumber(double value, int decimals, bool grouped)
{
    char out[brazilianNumberMaxChars];
    // The arguments are evaluated before the call, so out is filled by the time fromLatin1 copies
    // from it. A count of 0 gives an empty text and the unset buffer is not read.
    return QString::fromLatin1(out, brazilianNumberChars(value, decimals, grouped, out));
}

std::optional<QDateTime> reportDateTime(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        return dt.isValid() ? std::optional(dt) : std::nullopt;
    }
    case QMetaType::QDate: {
        const QDate date = value.toDate();
        return date.isValid() ? std::optional(date.startOfDay()) : std::nullopt;
    }
    case QMetaType::QString: {
        const QString text = value.toString();
        QDateTime dt = QDateTime::fromString(text, Qt::ISODateWithMs);
        if (!dt.isValid())
            dt = QDateTime::fromString(text, Qt::ISODate);
        // Sixteen characters are enough for a date and hh:mm; testing the size first also keeps
        // at(10) and at(13) inside the text.
        if (!dt.isValid()) {
            // A date with a tail Qt does not read; but a time that is there must be one.
            const bool timeGiven = text.size() >= 16 && (text.at(10) == u'T' || text.at(10) == u' ') &&
                                   text.at(13) == u':';
            // "2024-03-05 lote 7" keeps its date, at the start of the day, while
            // "2024-03-05T99:00" holds a time that Qt refused and gives nullopt.
            const QDate date = QDate::fromString(text.left(10), Qt::ISODate);
            if (date.isValid() && !timeGiven)
                dt = date.startOfDay();
        }
        if (dt.isValid())
            return dt;
        return std::nullopt;
    }
    default: return std::nullopt;
    }
}

double reportNumber(const QVariant &value)
{
    // ok turns false for null and for text such as "1,5". Both become 0, which the caller cannot
    // tell from a real 0; reportFiniteNumber keeps them apart.
    bool ok = false;
    const double number = value.toDouble(&ok);
    return ok ? number : 0.0;
}

std::optional<double> reportFiniteNumber(const QVariant &value)
{
    if (value.isNull())
        return std::nullopt;
    double number = 0;
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float: number = value.toDouble(); break;
    default: {
        // Only decimal text in the C form: "1,5" or "12abc" hold no number.
        const QString text = value.toString();
        if (!DecimalDigits::fromText(text))
            return std::nullopt;
        number = text.trimmed().toDouble();
    }
    }
    if (!std::isfinite(number))
        return std::nullopt;
    return number;
}

namespace {

// SQLite's ISO text ("2024-03-05T14:30:00.000") laid out without parsing it: the common case of a
// report column, row after row.
std::optional<QString> fromIsoText(const QVariant &value, bool withTime)
{
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    const QString text = value.toString();
    const QChar *c = text.constData();
    const auto digits = [&](int from, int count) {
        for (int i = from; i < from + count; ++i) {
            if (!c[i].isDigit())
                return false;
        }
        return true;
    };
    // Call it only for places that digits() has accepted: digitValue() gives -1 for other
    // characters and would spoil the sum.
    const auto number = [&](int from, int count) {
        int n = 0;
        for (int i = from; i < from + count; ++i)
            n = n * 10 + c[i].digitValue();
        return n;
    };
    // The size test must stay first, since the later ones index c unchecked. Digits alone are not
    // enough: "2024-02-30" passes them and is refused by QDate::isValid.
    if (text.size() < 10 || c[4] != u'-' || c[7] != u'-' || !digits(0, 4) || !digits(5, 2) ||
        !digits(8, 2) || !QDate::isValid(number(0, 4), number(5, 2), number(8, 2)))
        return std::nullopt;
    QString out;
    out.reserve(19);
    // From "2024-03-05" this takes 05 at offset 8, 03 at offset 5 and 2024 at offset 0, giving
    // 05/03/2024.
    out.append(c + 8, 2).append(u'/').append(c + 5, 2).append(u'/').append(c, 4);
    if (withTime) {
        // The time must be written down to the seconds. "2024-03-05T14:30" is too short, gives
        // nullopt and is left to reportDateTime, which leads to 05/03/2024 14:30:00. Whatever
        // follows the seconds, such as ".000", is not copied.
        if (text.size() < 19 || (c[10] != u'T' && c[10] != u' ') || c[13] != u':' ||
            c[16] != u':' || !digits(11, 2) || !digits(14, 2) || !digits(17, 2) ||
            !QTime::isValid(number(11, 2), number(14, 2), number(17, 2)))
            return std::nullopt;
        out.append(u' ').append(c + 11, 8);
    }
    return out;
}

QString numberText(const QVariant &value, int decimals, bool grouped)
{
    char out[brazilianNumberMaxChars];
    return QString::fromLatin1(out, reportNumberChars(value, decimals, grouped, out));
}

QString format(const QVariant &value, const ReportFormat &format, bool grouped)
{
    if (value.isNull())
        return {};
    // Integer is Number with no decimals, so a double such as 1234.5 is rounded, to 1.235, not
    // cut.
    switch (format.kind) {
    case ReportFormat::Kind::Text: return value.toString();
    case ReportFormat::Kind::Integer: return numberText(value, 0, grouped);
    case ReportFormat::Kind::Number: return numberText(value, format.decimals, grouped);
    case ReportFormat::Kind::Code: return formatReportCode(value);
    case ReportFormat::Kind::Date: {
        if (const auto fast = fromIsoText(value, false))
            return *fast;
        const auto dt = reportDateTime(value);
        return dt ? dt->date().toString(u"dd/MM/yyyy"_s) : QString();
    }
    case ReportFormat::Kind::DateTime: {
        if (const auto fast = fromIsoText(value, true))
            return *fast;
        const auto dt = reportDateTime(value);
        return dt ? dt->toString(u"dd/MM/yyyy HH:mm:ss"_s) : QString();
    }
    }
    // Each case above returns, so only a kind outside them gets here.
    return value.toString();
}
} // namespace

QString formatReportValue(const QVariant &value, const ReportFormat &f)
{
    return format(value, f, true);
}

QString formatReportPlainValue(const QVariant &value, const ReportFormat &f)
{
    return format(value, f, false);
}

QString formatReportValue(const ReportDecimal &sum, const ReportFormat &f)
{
    char out[brazilianNumberMaxChars];
    // Only a Number column has decimals of its own; a sum in another kind is written whole, and in
    // a Code column without digit groups as well.
    const int decimals = f.kind == ReportFormat::Kind::Number ? f.decimals : 0;
    return QString::fromLatin1(out, sum.write(decimals, f.kind != ReportFormat::Kind::Code, out));
}

QString formatReportFieldValue(const QVariant &value)
{
    // The size is tested before at(4) and at(7), which need the characters to exist.
    const bool dateLike = value.typeId() == QMetaType::QDate ||
                          value.typeId() == QMetaType::QDateTime ||
                          (value.typeId() == QMetaType::QString && value.toString().size() >= 10 &&
                           value.toString().at(4) == u'-' && value.toString().at(7) == u'-');
    // The dashes only suggest a date: "2024-13-45 lote" passes the test, reportDateTime finds no
    // date in it, and the text is shown as it is.
    if (dateLike) {
        if (const auto dt = reportDateTime(value)) {
            return dt->time() == QTime(0, 0) ? dt->date().toString(u"dd/MM/yyyy"_s)
                                             : dt->toString(u"dd/MM/yyyy HH:mm:ss"_s);
        }
    }
    // With no column format to give the decimals, a double takes two: 1234.5 becomes 1.234,50.
    if (value.typeId() == QMetaType::Double)
        return formatBrazilianNumber(value.toDouble(), 2, true);
    return value.toString();
}

std::optional<ReportDateParts> reportDateParts(const QVariant &value)
{
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString();
        // Gives -1 when a place is beyond the end of the text, so the fields can be read before
        // the size is checked.
        const auto number = [&](int from, int count) {
            int n = 0;
            for (int i = from; i < from + count; ++i) {
                if (i >= text.size() || !text.at(i).isDigit())
                    return -1;
                n = n * 10 + text.at(i).digitValue();
            }
            return n;
        };
        ReportDateParts p{number(0, 4), number(5, 2), number(8, 2), 0, 0, 0};
        if (text.size() >= 19) {
            p.hour = number(11, 2);
            p.minute = number(14, 2);
            p.second = number(17, 2);
        }
        // Fields taken straight from the text keep the hour as written, even one that the local
        // zone skips when daylight saving begins.
        if (text.size() >= 10 && text.at(4) == u'-' && text.at(7) == u'-' &&
            QDate::isValid(p.year, p.month, p.day) && QTime::isValid(p.hour, p.minute, p.second))
            return p;
    }
    // Reached by QDate and QDateTime values and by text refused above. "2024-03-05T25:00:00" fails
    // here too, as its time is present but not valid.
    const auto dt = reportDateTime(value);
    if (!dt)
        return std::nullopt;
    const QDate d = dt->date();
    const QTime t = dt->time();
    return ReportDateParts{d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second()};
}

/*
 * Converts values between QVariant and PostgreSQL's text format, in both directions and without
 * shared state. Parameters are written according to the variant's type and, for date-times and
 * doubles, also the type the server inferred for the placeholder. Columns are read by their type
 * oid. NULL stays distinct both ways: no text at all for a parameter, a null QVariant of the
 * matching type for a column.
 */
#include "PostgresValueConversion.h"

#include <QDateTime>
#include <QLocale>
#include <QUuid>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {
// Type oids of the server's catalogue (pg_type), fixed across versions.
enum : PostgresOid {
    BoolOid = 16,
    ByteaOid = 17,
    Int8Oid = 20,
    Int2Oid = 21,
    Int4Oid = 23,
    OidOid = 26,
    XidOid = 28,
    CidOid = 29,
    RegprocOid = 24,
    Float4Oid = 700,
    Float8Oid = 701,
    DateOid = 1082,
    TimeOid = 1083,
    TimestampOid = 1114,
    TimestampTzOid = 1184,
    TimeTzOid = 1266,
    NumericOid = 1700,
};

bool isIntegerType(PostgresOid type)
{
    return type == Int2Oid || type == Int4Oid || type == Int8Oid;
}

// Null as Qt SQL counts it: no value, or a value of a type with a null state in that state.
bool isNullValue(const QVariant &value)
{
    // In Qt 6 this does not look inside the contained value, so a variant holding a null QString
    // or an invalid QDate gets past it and needs the switch below.
    if (value.isNull())
        return true;
    switch (value.typeId()) {
    case QMetaType::QString:
        return static_cast<const QString *>(value.constData())->isNull();
    case QMetaType::QByteArray:
        return static_cast<const QByteArray *>(value.constData())->isNull();
    case QMetaType::QDateTime:
        return !static_cast<const QDateTime *>(value.constData())->isValid();
    case QMetaType::QDate:
        return !static_cast<const QDate *>(value.constData())->isValid();
    case QMetaType::QTime:
        return !static_cast<const QTime *>(value.constData())->isValid();
    default:
        return false;
    }
}

// With a session zone three hours behind UTC, the instant 01:30 UTC is written as 22:30 of the day
// before for a DATE, which so takes that earlier day; for a TIMESTAMPTZ it is written as
// 01:30:00.000Z.
QByteArray dateTimeText(const QDateTime &value, PostgresOid type, const QTimeZone &zone)
{
    // The driver's literal is the instant in UTC; a TIMESTAMP, DATE or TIME parameter takes it as
    // the server casts it, in the session's zone.
    if (type == DateOid || type == TimeOid || type == TimestampOid)
        return value.toTimeZone(zone).toString(u"yyyy-MM-ddThh:mm:ss.zzz"_s).toLatin1();
    return value.toUTC().toString(u"yyyy-MM-ddThh:mm:ss.zzz"_s).toLatin1() + 'Z';
}

QByteArray doubleText(double value, PostgresOid type)
{
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value < 0 ? "-Infinity" : "Infinity";
    // The driver's literal is a numeric one, which an integer parameter takes rounded.
    if (isIntegerType(type) && std::abs(value) < 9.2e18)
        return QByteArray::number(qlonglong(std::round(value)));
    return QString::number(value, 'g', QLocale::FloatingPointShortest).toLatin1();
}

QDateTime parseDateTime(const char *text, int length, bool withZone)
{
    QString s = QString::fromLatin1(text, length);
    // Position 10 follows yyyy-MM-dd, where the server puts a space and ISO format has a T.
    if (s.size() > 10 && s.at(10) == u' ')
        s[10] = u'T';
    if (withZone) {
        // The server writes the offset as +hh, +hh:mm or +hh:mm:ss; Qt reads +hh:mm.
        const qsizetype sign = std::max(s.lastIndexOf(u'+'), s.lastIndexOf(u'-'));
        // A sign after position 10 cannot be one of the date's hyphens. The length from the sign
        // tells the form: -03 is 3 long and becomes -03:00, -03:06:28 is 9 long and loses its
        // seconds, and -03:00 is left alone.
        if (sign > 10 && s.size() - sign == 3)
            s += u":00"_s;
        else if (sign > 10 && s.size() - sign == 9)
            s.chop(3);
    }
    const QDateTime read = QDateTime::fromString(s, Qt::ISODateWithMs);
    // A value with a zone is moved to this machine's local time; one without keeps its wall-clock
    // digits. Text that Qt cannot read, such as infinity, gives an invalid QDateTime.
    return withZone ? read.toLocalTime() : read;
}
} // namespace

std::optional<QByteArray> postgresParameterText(const QVariant &value, PostgresOid type,
                                                const QTimeZone &sessionZone)
{
    // No text means NULL to the caller, which passes a null pointer for it.
    if (isNullValue(value))
        return std::nullopt;
    switch (value.typeId()) {
    case QMetaType::Bool:
        return QByteArray(value.toBool() ? "true" : "false");
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return value.toString().toLatin1();
    case QMetaType::Double:
    case QMetaType::Float:
        return doubleText(value.toDouble(), type);
    case QMetaType::QDateTime:
        return dateTimeText(value.toDateTime(), type, sessionZone);
    case QMetaType::QDate:
        return value.toDate().toString(Qt::ISODate).toLatin1();
    case QMetaType::QTime:
        return value.toTime().toString(u"hh:mm:ss.zzz"_s).toLatin1();
    case QMetaType::QByteArray:
        // Hex form, so the bytes 01 FF become \x01ff. The caller passes no lengths, and a raw zero
        // byte would end the value early.
        return "\\x" + value.toByteArray().toHex();
    default:
        // UTF-8 matches the client_encoding the session connects with.
        return value.toString().toUtf8();
    }
}

QVariant postgresColumnValue(const char *text, int length, bool isNull, PostgresOid type)
{
    // Used only for NULL, so that an empty column still tells its type.
    QMetaType kind;
    switch (type) {
    case BoolOid:
        kind = QMetaType::fromType<bool>();
        break;
    case Int8Oid:
        kind = QMetaType::fromType<qlonglong>();
        break;
    case Int2Oid:
    case Int4Oid:
    case OidOid:
    case RegprocOid:
    case XidOid:
    case CidOid:
        kind = QMetaType::fromType<int>();
        break;
    // A NULL NUMERIC is typed as double, although a NUMERIC with a value is returned as decimal
    // text below.
    case NumericOid:
    case Float4Oid:
    case Float8Oid:
        kind = QMetaType::fromType<double>();
        break;
    case DateOid:
        kind = QMetaType::fromType<QDate>();
        break;
    case TimeOid:
    case TimeTzOid:
        kind = QMetaType::fromType<QTime>();
        break;
    case TimestampOid:
    case TimestampTzOid:
        kind = QMetaType::fromType<QDateTime>();
        break;
    case ByteaOid:
        kind = QMetaType::fromType<QByteArray>();
        break;
    default:
        kind = QMetaType::fromType<QString>();
        break;
    }
    if (isNull)
        return QVariant(kind);
    const QByteArrayView bytes(text, length);
    switch (type) {
    case BoolOid:
        return QVariant(length > 0 && text[0] == 't');
    case Int8Oid:
        // The variant's type follows the sign: -5 is a qlonglong, 5 a qulonglong.
        if (length > 0 && text[0] == '-')
            return QVariant(bytes.toLongLong());
        return QVariant(bytes.toULongLong());
    case Int2Oid:
    case Int4Oid:
    case OidOid:
    case RegprocOid:
    case XidOid:
    case CidOid:
        // Parsed as 64 bits first because oids are unsigned and can exceed int; 4294967295 comes
        // out as -1.
        return QVariant(int(bytes.toLongLong()));
    case NumericOid:
        // Exact decimal text, as Qt's driver gives it at high precision: sums and cents are
        // computed in decimal, never through a double.
        return QVariant(QString::fromLatin1(bytes));
    case Float4Oid:
    case Float8Oid: {
        bool ok = false;
        const double number = bytes.toDouble(&ok);
        // The server's words for special values are tried only when the text is no plain number;
        // anything else gives an invalid variant, not 0.
        if (ok)
            return QVariant(number);
        if (bytes.compare("NaN", Qt::CaseInsensitive) == 0)
            return QVariant(std::nan(""));
        if (bytes.compare("Infinity", Qt::CaseInsensitive) == 0)
            return QVariant(HUGE_VAL);
        if (bytes.compare("-Infinity", Qt::CaseInsensitive) == 0)
            return QVariant(-HUGE_VAL);
        return QVariant();
    }
    case DateOid:
        // The date and time parsing here counts on the ISO DateStyle that the session sets in each
        // transaction.
        return QVariant(QDate::fromString(QString::fromLatin1(text, length), Qt::ISODate));
    case TimeOid:
    case TimeTzOid:
        // Twelve characters hold hh:mm:ss.zzz, so 10:15:30.123456 is cut, not rounded, to
        // 10:15:30.123.
        return QVariant(
            QTime::fromString(QString::fromLatin1(text, length).left(12), Qt::ISODateWithMs));
    case TimestampOid:
        return QVariant(parseDateTime(text, length, false));
    case TimestampTzOid:
        return QVariant(parseDateTime(text, length, true));
    case ByteaOid:
        // The session asks for bytea_output = hex, so \x01ff turns back into two bytes; text
        // without the prefix is taken as it stands.
        if (length >= 2 && text[0] == '\\' && text[1] == 'x')
            return QVariant(QByteArray::fromHex(QByteArray(text + 2, length - 2)));
        return QVariant(QByteArray(text, length));
    default:
        return QVariant(QString::fromUtf8(text, length));
    }
}

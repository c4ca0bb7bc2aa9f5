#include "SqlDialect.h"

#include <QDate>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Dates and times are formatted by hand: millions of them go into a large build, and the
// general-purpose formatters cost more than the database insert.
void putDigits(char16_t *at, int value, int width)
{
    for (int i = width - 1; i >= 0; --i, value /= 10)
        at[i] = char16_t(u'0' + value % 10);
}

// "YYYY-MM-DD" followed by "<separator>HH:MM:SS<tail>" when withTime.
QString formatDateTime(qint64 julianDay, int secondsOfDay, bool withTime, char16_t separator,
                       QStringView tail)
{
    int year = 0;
    int month = 0;
    int dayOfMonth = 0;
    QDate::fromJulianDay(julianDay).getDate(&year, &month, &dayOfMonth);

    QString text(withTime ? 19 + tail.size() : 10, Qt::Uninitialized);
    auto *p = reinterpret_cast<char16_t *>(text.data());
    putDigits(p, year, 4);
    p[4] = u'-';
    putDigits(p + 5, month, 2);
    p[7] = u'-';
    putDigits(p + 8, dayOfMonth, 2);
    if (withTime) {
        p[10] = separator;
        putDigits(p + 11, secondsOfDay / 3600, 2);
        p[13] = u':';
        putDigits(p + 14, secondsOfDay / 60 % 60, 2);
        p[16] = u':';
        putDigits(p + 17, secondsOfDay % 60, 2);
        for (qsizetype i = 0; i < tail.size(); ++i)
            p[19 + i] = tail[i].unicode();
    }
    return text;
}

QString decimalText(const DemoDecimal &value)
{
    if (value.scale <= 0)
        return QString::number(value.units);
    const bool negative = value.units < 0;
    QString digits = QString::number(negative ? -value.units : value.units)
                         .rightJustified(value.scale + 1, u'0');
    digits.insert(digits.size() - value.scale, u'.');
    return negative ? u'-' + digits : digits;
}

double decimalNumber(const DemoDecimal &value)
{
    double divisor = 1;
    for (int i = 0; i < value.scale; ++i)
        divisor *= 10;
    return double(value.units) / divisor;
}

} // namespace

QString SqlDialect::driverName() const
{
    return m_engine == DemoEngine::Sqlite ? u"QSQLITE"_s : u"QPSQL"_s;
}

QString SqlDialect::schemaResource() const
{
    return m_engine == DemoEngine::Sqlite ? u":/omv/demo/schema/sqlite.sql"_s
                                          : u":/omv/demo/schema/postgresql.sql"_s;
}

QVariant SqlDialect::bindValue(const DemoValue &value) const
{
    const bool sqlite = m_engine == DemoEngine::Sqlite;
    switch (value.index()) {
    case 1:
        return QVariant::fromValue(std::get<qint64>(value));
    case 2:
        return std::get<QString>(value);
    case 3: {
        const auto &decimal = std::get<DemoDecimal>(value);
        return sqlite ? QVariant(decimalNumber(decimal)) : QVariant(decimalText(decimal));
    }
    case 4: {
        // SQLite: the form Qt binds a local QDateTime in, so report parameters compare exactly.
        const qint64 julianDay = std::get<DemoDate>(value).julianDay;
        return sqlite ? formatDateTime(julianDay, 0, true, u'T', u".000")
                      : formatDateTime(julianDay, 0, false, u' ', {});
    }
    case 5: {
        const auto &stamp = std::get<DemoDateTime>(value);
        return sqlite ? formatDateTime(stamp.julianDay, stamp.secondsOfDay, true, u'T', u".000")
                      : formatDateTime(stamp.julianDay, stamp.secondsOfDay, true, u' ', {});
    }
    default:
        return QVariant(); // NULL
    }
}

SqlDialect::BatchForm SqlDialect::batchForm() const
{
    return m_engine == DemoEngine::Sqlite ? BatchForm::ValuesList : BatchForm::ColumnArrays;
}

int SqlDialect::rowsPerStatement(int columnCount) const
{
    // SQLite allows 32766 bound values per statement; larger statements stop paying off long
    // before. PostgreSQL's arrays have no such limit: a few thousand rows keep each message small.
    if (m_engine == DemoEngine::Postgres)
        return 5000;
    return std::max(1, 1000 / std::max(1, columnCount));
}

QString SqlDialect::arrayType(DemoColumnKind kind) const
{
    switch (kind) {
    case DemoColumnKind::Text:
        return u"text[]"_s;
    case DemoColumnKind::Integer:
        return u"bigint[]"_s;
    case DemoColumnKind::Decimal:
        return u"numeric[]"_s;
    case DemoColumnKind::Date:
        return u"date[]"_s;
    case DemoColumnKind::DateTime:
        return u"timestamp[]"_s;
    }
    return u"text[]"_s;
}

void SqlDialect::appendArrayElement(QString &elements, const QVariant &value)
{
    if (!elements.isEmpty())
        elements += u',';
    if (value.isNull()) {
        elements += u"NULL"_s;
        return;
    }
    // Every element quoted, with the array syntax's two escapes: the data never ends an element.
    const QString text = value.toString();
    elements += u'"';
    for (const QChar c : text) {
        if (c == u'"' || c == u'\\')
            elements += u'\\';
        elements += c;
    }
    elements += u'"';
}

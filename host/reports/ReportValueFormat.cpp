#include "ReportValueFormat.h"

#include <charconv>
#include <cmath>

using namespace Qt::StringLiterals;

int brazilianNumberChars(double value, int decimals, bool grouped, char *out)
{
    if (!std::isfinite(value))
        return 0;
    char buffer[64];
    const auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (ec != std::errc())
        return 0;
    std::string_view digits(buffer, size_t(end - buffer));
    bool negative = false;
    if (!digits.empty() && digits.front() == '-') {
        negative = true;
        digits.remove_prefix(1);
    }
    const size_t point = digits.find('.');
    const std::string_view whole = digits.substr(0, point);
    const std::string_view fraction =
        point == std::string_view::npos ? std::string_view() : digits.substr(point + 1);
    // -0,00 reads as zero
    if (negative && whole.find_first_not_of('0') == std::string_view::npos &&
        fraction.find_first_not_of('0') == std::string_view::npos)
        negative = false;

    char *o = out;
    if (negative)
        *o++ = '-';
    for (size_t i = 0; i < whole.size(); ++i) {
        if (grouped && i > 0 && (whole.size() - i) % 3 == 0)
            *o++ = '.';
        *o++ = whole[i];
    }
    if (!fraction.empty()) {
        *o++ = ',';
        for (const char c : fraction)
            *o++ = c;
    }
    return int(o - out);
}

QString formatBrazilianNumber(double value, int decimals, bool grouped)
{
    char out[brazilianNumberMaxChars];
    return QString::fromLatin1(out, brazilianNumberChars(value, decimals, grouped, out));
}

std::optional<QDateTime> reportDateTime(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QDateTime: return value.toDateTime();
    case QMetaType::QDate: return value.toDate().startOfDay();
    case QMetaType::QString: {
        const QString text = value.toString();
        QDateTime dt = QDateTime::fromString(text, Qt::ISODateWithMs);
        if (!dt.isValid())
            dt = QDateTime::fromString(text, Qt::ISODate);
        if (!dt.isValid()) {
            const QDate date = QDate::fromString(text.left(10), Qt::ISODate);
            if (date.isValid())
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
    bool ok = false;
    const double number = value.toDouble(&ok);
    return ok ? number : 0.0;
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
    if (text.size() < 10 || c[4] != u'-' || c[7] != u'-' || !digits(0, 4) || !digits(5, 2) ||
        !digits(8, 2))
        return std::nullopt;
    QString out;
    out.reserve(19);
    out.append(c + 8, 2).append(u'/').append(c + 5, 2).append(u'/').append(c, 4);
    if (withTime) {
        if (text.size() < 19 || (c[10] != u'T' && c[10] != u' ') || c[13] != u':' ||
            c[16] != u':')
            return std::nullopt;
        out.append(u' ').append(c + 11, 8);
    }
    return out;
}

QString format(const QVariant &value, const ReportFormat &format, bool grouped)
{
    if (value.isNull())
        return {};
    switch (format.kind) {
    case ReportFormat::Kind::Text: return value.toString();
    case ReportFormat::Kind::Integer: return formatBrazilianNumber(reportNumber(value), 0, grouped);
    case ReportFormat::Kind::Number:
        return formatBrazilianNumber(reportNumber(value), format.decimals, grouped);
    case ReportFormat::Kind::Date: {
        if (const auto fast = fromIsoText(value, false))
            return *fast;
        const auto dt = reportDateTime(value);
        return dt ? dt->date().toString(u"dd/MM/yyyy"_s) : value.toString();
    }
    case ReportFormat::Kind::DateTime: {
        if (const auto fast = fromIsoText(value, true))
            return *fast;
        const auto dt = reportDateTime(value);
        return dt ? dt->toString(u"dd/MM/yyyy HH:mm:ss"_s) : value.toString();
    }
    }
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

QString formatReportFieldValue(const QVariant &value)
{
    const bool dateLike = value.typeId() == QMetaType::QDate ||
                          value.typeId() == QMetaType::QDateTime ||
                          (value.typeId() == QMetaType::QString && value.toString().size() >= 10 &&
                           value.toString().at(4) == u'-' && value.toString().at(7) == u'-');
    if (dateLike) {
        if (const auto dt = reportDateTime(value)) {
            return dt->time() == QTime(0, 0) ? dt->date().toString(u"dd/MM/yyyy"_s)
                                             : dt->toString(u"dd/MM/yyyy HH:mm:ss"_s);
        }
    }
    if (value.typeId() == QMetaType::Double)
        return formatBrazilianNumber(value.toDouble(), 2, true);
    return value.toString();
}

std::optional<ReportDateParts> reportDateParts(const QVariant &value)
{
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString();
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
        if (text.size() >= 10 && text.at(4) == u'-' && text.at(7) == u'-' &&
            QDate::isValid(p.year, p.month, p.day) && p.hour >= 0 && p.minute >= 0 && p.second >= 0)
            return p;
    }
    const auto dt = reportDateTime(value);
    if (!dt)
        return std::nullopt;
    const QDate d = dt->date();
    const QTime t = dt->time();
    return ReportDateParts{d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second()};
}

#pragma once
// Values as the reports write them, in the Brazilian form: 1.234,56 and 31/12/2024. Date-times
// arrive from the drivers as QDate/QDateTime (PostgreSQL) or as ISO text (SQLite); both read.
#include "ReportDefinition.h"
#include "reports_export.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <optional>

// For people: digit groups with '.', decimals with ','.
OMV_REPORTS_EXPORT QString formatReportValue(const QVariant &value, const ReportFormat &format);
// For spreadsheets reading text (CSV): decimals with ',', no digit groups; dates as for people.
OMV_REPORTS_EXPORT QString formatReportPlainValue(const QVariant &value,
                                                  const ReportFormat &format);
// A field without a column format, as a group text shows it: dates (also SQLite's ISO text) as
// dates, with the time when it is not midnight; numbers with Brazilian separators; text as is.
OMV_REPORTS_EXPORT QString formatReportFieldValue(const QVariant &value);
// A number written with Brazilian separators; grouped or not.
OMV_REPORTS_EXPORT QString formatBrazilianNumber(double value, int decimals, bool grouped);
// The same characters into out, which holds brazilianNumberMaxChars; their count (0 when the
// number cannot be written: not finite, or too long). For writers of bytes, without a QString.
constexpr int brazilianNumberMaxChars = 96;
OMV_REPORTS_EXPORT int brazilianNumberChars(double value, int decimals, bool grouped, char *out);
// The date-time a value holds, or nullopt.
OMV_REPORTS_EXPORT std::optional<QDateTime> reportDateTime(const QVariant &value);
// The calendar fields of a date-time value, read without time-zone work (the spreadsheet cells).
struct ReportDateParts
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};
OMV_REPORTS_EXPORT std::optional<ReportDateParts> reportDateParts(const QVariant &value);
// The number a value holds (0 for null or text that is not a number).
OMV_REPORTS_EXPORT double reportNumber(const QVariant &value);

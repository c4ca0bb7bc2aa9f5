#pragma once
// Values as the reports write them, in the Brazilian form: 1.234,56 and 31/12/2024. Date-times
// arrive from the drivers as QDate/QDateTime (PostgreSQL) or as ISO text (SQLite); both read.
#include "DecimalDigits.h"
#include "ReportDecimal.h"
#include "ReportDefinition.h"
#include "reports_export.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <optional>

// For people: digit groups with '.', decimals with ','. A value the format cannot read (text in a
// number column, a number that is not finite, a date that does not exist) gives an empty text:
// the runner refuses such values before a sink sees them (reportValueProblem).
OMV_REPORTS_EXPORT QString formatReportValue(const QVariant &value, const ReportFormat &format);
// A sum, as the column's format writes numbers.
OMV_REPORTS_EXPORT QString formatReportValue(const ReportDecimal &sum, const ReportFormat &format);
// For spreadsheets reading text (CSV): decimals with ',', no digit groups; dates as for people.
OMV_REPORTS_EXPORT QString formatReportPlainValue(const QVariant &value,
                                                  const ReportFormat &format);
// A field without a column format, as a group text shows it: dates (also SQLite's ISO text) as
// dates, with the time when it is not midnight; numbers with Brazilian separators; text as is.
OMV_REPORTS_EXPORT QString formatReportFieldValue(const QVariant &value);
// A number written with Brazilian separators; grouped or not. A double is rounded from its
// shortest digits (DecimalDigits), half away from zero.
OMV_REPORTS_EXPORT QString formatBrazilianNumber(double value, int decimals, bool grouped);
// The same characters into out, which holds brazilianNumberMaxChars; their count (0 when the
// number cannot be written: not finite). For writers of bytes, without a QString.
constexpr int brazilianNumberMaxChars = DecimalDigits::maxChars;
OMV_REPORTS_EXPORT int brazilianNumberChars(double value, int decimals, bool grouped, char *out);
// The number a driver's value holds (whole numbers exact, doubles, decimal text) written so; 0
// characters when it holds none.
OMV_REPORTS_EXPORT int reportNumberChars(const QVariant &value, int decimals, bool grouped,
                                         char *out);
// A code column's text: whole numbers by their digits alone, text as it is.
OMV_REPORTS_EXPORT QString formatReportCode(const QVariant &value);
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
// The number a value holds as a double (a spreadsheet's cell); nullopt when it holds none or it
// is not finite.
OMV_REPORTS_EXPORT std::optional<double> reportFiniteNumber(const QVariant &value);

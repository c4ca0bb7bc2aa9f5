#pragma once
// A forward-only cursor over one bound report query: prepares the statement, binds every value
// (never spliced into the text), executes it and hands the rows out one at a time. Fields are
// found by name, case-insensitively, as Qt's records find them; values come as the Qt driver of
// the connection types them (integers as qlonglong, reals as double, text as QString, NULL as a
// null QString). openReportCursor picks the cursor for the connection's driver.
#include "ReportQueryParameters.h"
#include "reports_export.h"

#include <QString>
#include <QVariant>
#include <memory>

class ReportConnection;

class OMV_REPORTS_EXPORT ReportRowCursor
{
public:
    virtual ~ReportRowCursor();

    // Prepares, binds and executes; false with the reason in Portuguese.
    virtual bool exec(const BoundQuery &query, QString *error) = 0;
    // The result's field of that name, or -1.
    virtual int fieldIndex(const QString &name) const = 0;
    // The number of fields of the result.
    virtual int fieldCount() const = 0;
    // The next row; false at the end or on a read error (readError says which).
    virtual bool next() = 0;
    virtual QVariant value(int field) const = 0;
    // Empty unless reading a row failed.
    virtual QString readError() const = 0;
};

// A cursor over SQLite's own interface when the connection is SQLite, over libpq when it is
// PostgreSQL, through Qt SQL otherwise.
OMV_REPORTS_EXPORT std::unique_ptr<ReportRowCursor> openReportCursor(ReportConnection &connection);

// Prepares a statement on the connection the way a report run prepares it, without running it:
// empty when it may be a report's statement, else the driver's message or why it is refused.
OMV_REPORTS_EXPORT QString checkReportStatement(ReportConnection &connection,
                                                const QString &statement);

#include "ReportRowCursor.h"

#include "QtSqlRowCursor.h"
#include "ReportConnection.h"
#include "SqliteRowCursor.h"

ReportRowCursor::~ReportRowCursor() = default;

std::unique_ptr<ReportRowCursor> openReportCursor(ReportConnection &connection)
{
    // SQLite's rows are read straight from its statement: Qt's driver would copy every value
    // through its own row cache first.
    if (sqlite3 *handle = connection.sqliteHandle())
        return std::make_unique<SqliteRowCursor>(handle);
    return std::make_unique<QtSqlRowCursor>(connection.database());
}

#include "ReportRowCursor.h"

#include "QtSqlRowCursor.h"
#include "ReadAheadRowCursor.h"
#include "ReportConnection.h"
#include "SqliteRowCursor.h"

ReportRowCursor::~ReportRowCursor() = default;

std::unique_ptr<ReportRowCursor> openReportCursor(ReportConnection &connection)
{
    // SQLite's rows are read straight from its statement (Qt's driver would copy every value
    // through its own row cache first), on a thread of their own: the file is read while the
    // output is written. A Qt SQL connection stays on the thread that opened it.
    if (sqlite3 *handle = connection.sqliteHandle())
        return std::make_unique<ReadAheadRowCursor>(std::make_unique<SqliteRowCursor>(handle));
    return std::make_unique<QtSqlRowCursor>(connection.database());
}

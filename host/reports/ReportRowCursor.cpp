#include "ReportRowCursor.h"

#include "PostgresRowCursor.h"
#include "QtSqlRowCursor.h"
#include "ReadAheadRowCursor.h"
#include "ReportConnection.h"
#include "SqliteRowCursor.h"

#include <QSqlError>
#include <QSqlQuery>

ReportRowCursor::~ReportRowCursor() = default;

std::unique_ptr<ReportRowCursor> openReportCursor(ReportConnection &connection)
{
    // SQLite's and PostgreSQL's rows are read straight from their own interfaces (Qt's drivers
    // would copy every value through their own row cache first), on a thread of their own: the
    // database is read while the output is written. A Qt SQL connection stays on the thread that
    // opened it.
    if (sqlite3 *handle = connection.sqliteHandle())
        return std::make_unique<ReadAheadRowCursor>(
            std::make_unique<SqliteRowCursor>(handle, connection.sqliteAuthorizer()));
    if (PostgresReportSession *session = connection.postgresSession())
        return std::make_unique<ReadAheadRowCursor>(std::make_unique<PostgresRowCursor>(*session));
    return std::make_unique<QtSqlRowCursor>(connection.database());
}

QString checkReportStatement(ReportConnection &connection, const QString &statement)
{
    if (sqlite3 *handle = connection.sqliteHandle())
        return SqliteRowCursor::check(handle, connection.sqliteAuthorizer(), statement);
    if (PostgresReportSession *session = connection.postgresSession())
        return PostgresRowCursor::check(*session, statement);
    QSqlQuery query(connection.database());
    if (query.prepare(statement))
        return {};
    return query.lastError().databaseText().isEmpty() ? query.lastError().text()
                                                      : query.lastError().databaseText();
}

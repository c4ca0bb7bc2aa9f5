#pragma once
// The report engine's own database connection: the same database as the host's shared one, but
// read-only, and one statement at a time, by construction. SQLite opens the file with
// QSQLITE_OPEN_READONLY, and a second handle of SQLite's own interface opens it with
// SQLITE_OPEN_READONLY for the rows (sqliteHandle), with an authorizer that lets a statement only
// read. PostgreSQL is a libpq session of its own (postgresSession): statements through the
// extended protocol (one command each), the session read-only by default and every report query
// inside a READ ONLY transaction. So a definition's statement cannot write whatever it says.
// Other drivers go through Qt SQL (database()). Lives on the thread that creates it (Qt SQL
// connections are per thread).
#include "reports_export.h"

#include <vcl/TConnectionParams.h>

#include <QSqlDatabase>
#include <QString>
#include <memory>

class PostgresReportSession;
class SqliteReportAuthorizer;
class TADOConnection;
struct sqlite3;

class OMV_REPORTS_EXPORT ReportConnection
{
public:
    explicit ReportConnection(const TConnectionParams &params);
    ~ReportConnection();
    ReportConnection(const ReportConnection &) = delete;
    ReportConnection &operator=(const ReportConnection &) = delete;

    // Opens the connection; false with a message in Portuguese (never the password).
    bool open(QString *error);
    QString driver() const;
    QString description() const;
    // The Qt SQL connection (SQLite and drivers other than PostgreSQL).
    QSqlDatabase database() const;
    // SQLite's read-only handle on the same file once open, and its authorizer; null for other
    // drivers.
    sqlite3 *sqliteHandle() const;
    SqliteReportAuthorizer *sqliteAuthorizer() const;
    // The PostgreSQL session once open; null for other drivers.
    PostgresReportSession *postgresSession() const;

    // A READ ONLY transaction around the report's statements (PostgreSQL; SQLite is read-only at
    // the file). end() stops a statement still running and rolls the transaction back: a report
    // never commits anything.
    bool begin(QString *error);
    void end();
    // The next statement is the transaction's last (a report's detail query, read to its end):
    // PostgreSQL rolls the transaction back in that statement's own flight, so that end() has
    // nothing left to send.
    void endWithNextStatement();

private:
    bool openSqliteHandle(QString *error);

    std::unique_ptr<TADOConnection> connection_;
    std::unique_ptr<PostgresReportSession> postgres_;
    std::unique_ptr<SqliteReportAuthorizer> authorizer_;
    sqlite3 *sqlite_ = nullptr;
    bool inTransaction_ = false;
};

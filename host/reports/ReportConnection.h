#pragma once
// The report engine's own database connection: the same database as the host's shared one, but
// read-only. SQLite opens the file with QSQLITE_OPEN_READONLY, and a second handle of SQLite's own
// interface opens it with SQLITE_OPEN_READONLY for the rows (sqliteHandle); PostgreSQL sessions default to
// read-only transactions and every report query runs inside a READ ONLY transaction, so a
// definition's statement cannot write whatever it says. Lives on the thread that creates it (Qt
// SQL connections are per thread).
#include "reports_export.h"

#include <vcl/TConnectionParams.h>

#include <QSqlDatabase>
#include <QString>
#include <memory>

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
    QSqlDatabase database() const;
    // SQLite's read-only handle on the same file once open; null for other drivers.
    sqlite3 *sqliteHandle() const;

    // A READ ONLY transaction around the report's statements (PostgreSQL; SQLite is read-only at
    // the file). end() rolls it back: a report never commits anything.
    bool begin(QString *error);
    void end();

private:
    bool openSqliteHandle(QString *error);

    std::unique_ptr<TADOConnection> connection_;
    sqlite3 *sqlite_ = nullptr;
    bool inTransaction_ = false;
};

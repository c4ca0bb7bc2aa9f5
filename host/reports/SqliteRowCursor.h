#pragma once
// The report cursor over SQLite's own interface, on the report connection's read-only handle:
// named placeholders bound with sqlite3_bind_* exactly as Qt's SQLite driver binds the same
// values (SqliteValueBinding), rows read from the statement with the types that driver gives.
// Like that driver it takes one statement: text after the first is refused. The handle's
// authorizer (SqliteReportAuthorizer) refuses anything but reading while the statement is
// prepared, and a statement that returns no columns or does not only read is refused too.
#include "ReportRowCursor.h"

#include <QList>
#include <QString>

class SqliteReportAuthorizer;
struct sqlite3;
struct sqlite3_stmt;

class SqliteRowCursor final : public ReportRowCursor
{
public:
    SqliteRowCursor(sqlite3 *handle, SqliteReportAuthorizer *authorizer);
    ~SqliteRowCursor() override;
    SqliteRowCursor(const SqliteRowCursor &) = delete;
    SqliteRowCursor &operator=(const SqliteRowCursor &) = delete;

    bool exec(const BoundQuery &query, QString *error) override;
    int fieldIndex(const QString &name) const override;
    int fieldCount() const override;
    bool next() override;
    QVariant value(int field) const override;
    QString readError() const override;

    // Prepares a statement without running it (the designer's check): empty when it may be a
    // report's statement, else SQLite's message or the reason it is refused.
    static QString check(sqlite3 *handle, SqliteReportAuthorizer *authorizer,
                         const QString &statement);

private:
    // The prepared statement, or null with the reason.
    static sqlite3_stmt *prepare(sqlite3 *handle, SqliteReportAuthorizer *authorizer,
                                 const QString &statement, QString *reason);
    // One sqlite3_step: true on a row; at the end or on an error false (the error noted).
    bool step();

    sqlite3 *handle_;
    SqliteReportAuthorizer *authorizer_;
    sqlite3_stmt *statement_ = nullptr;
    QList<QString> names_;
    bool pendingRow_ = false; // exec's first step found a row that next() has not handed out
    bool done_ = false;
    QString readError_;
};

#pragma once
// The report cursor over SQLite's own interface, on the report connection's read-only handle:
// named placeholders bound with sqlite3_bind_* exactly as Qt's SQLite driver binds the same
// values (SqliteValueBinding), rows read from the statement with the types that driver gives.
// Like that driver it takes one statement: text after the first is refused.
#include "ReportRowCursor.h"

#include <QList>
#include <QString>

struct sqlite3;
struct sqlite3_stmt;

class SqliteRowCursor final : public ReportRowCursor
{
public:
    explicit SqliteRowCursor(sqlite3 *handle);
    ~SqliteRowCursor() override;
    SqliteRowCursor(const SqliteRowCursor &) = delete;
    SqliteRowCursor &operator=(const SqliteRowCursor &) = delete;

    bool exec(const BoundQuery &query, QString *error) override;
    int fieldIndex(const QString &name) const override;
    int fieldCount() const override;
    bool next() override;
    QVariant value(int field) const override;
    QString readError() const override;

private:
    // One sqlite3_step: true on a row; at the end or on an error false (the error noted).
    bool step();

    sqlite3 *handle_;
    sqlite3_stmt *statement_ = nullptr;
    QList<QString> names_;
    bool pendingRow_ = false; // exec's first step found a row that next() has not handed out
    bool done_ = false;
    QString readError_;
};

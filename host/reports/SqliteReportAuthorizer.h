#pragma once
// The authorizer of the report's SQLite handle (sqlite3_set_authorizer): a report statement may
// read tables and call the SQL functions a report needs; anything else (writes, schema changes,
// ATTACH/DETACH, transactions and savepoints, PRAGMAs other than those that only report, virtual
// tables, load_extension) is refused while the statement is prepared, and refusal() names what
// was refused. The read-only handle is the second wall (a write fails at the file anyway).
#include <QString>

struct sqlite3;

class SqliteReportAuthorizer
{
public:
    // Installs the authorizer on the handle, which must not outlive this object.
    void install(sqlite3 *handle);

    // For the user, in Portuguese: what the last refused statement asked for; empty when nothing
    // was refused since clear().
    QString refusal() const { return refusal_; }
    void clear() { refusal_.clear(); }

    // The decision for one action (an SQLITE_* action code and its arguments, as the callback
    // gets them): SQLITE_OK or SQLITE_DENY.
    int decide(int action, const char *first, const char *second);

private:
    QString refusal_;
};

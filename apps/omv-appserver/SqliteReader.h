#pragma once
// Read statements run straight on the handle of a SQLite connection that Qt's driver opened,
// each prepared once: for a small statement Qt's layers (a map of bound values, a record and a
// variant per value) cost more than SQLite's own work. Lives on the connection's thread.
#include <vcl/DataPacket.h>

#include <QHash>
#include <QString>
#include <QVariant>

#include <optional>
#include <utility>

struct sqlite3;
struct sqlite3_stmt;

class SqliteReader
{
public:
    explicit SqliteReader(sqlite3 *database);
    ~SqliteReader(); // before the connection closes: a statement left open keeps it from closing
    SqliteReader(const SqliteReader &) = delete;
    SqliteReader &operator=(const SqliteReader &) = delete;

    struct Failure
    {
        int code = 0;    // SQLite's primary result code
        QString message; // SQLite's own
    };

    // Runs sql (prepared once under name) with the text values bound by parameter name, and
    // appends its rows to packet, each field from the column of the same name (compared
    // without case), converted as the Qt driver's values are read; a field no column gives takes
    // fill.
    std::optional<Failure> read(const QString &name, const QString &sql,
                                const QList<std::pair<QString, QString>> &values,
                                DataPacket &packet, const QVariant &fill);

private:
    Failure failure() const;

    sqlite3 *database_;
    QHash<QString, sqlite3_stmt *> statements_;
};

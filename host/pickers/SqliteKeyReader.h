#pragma once
// The first column of a read-only statement on a SQLite connection, read straight through the
// SQLite C API as text: "Marcar todos" reads a million keys, and the Qt SQL layer spends about a
// microsecond on each (a cached row of variants per step) where SQLite spends a tenth of that.
// Values are bound by name, as QSqlQuery binds them; a statement that would change anything is
// refused. Used only from the thread that owns the connection.
#include <QSqlDatabase>
#include <QString>
#include <QVariantMap>
#include <functional>

class SqliteKeyReader
{
public:
    // Called with each row's first column; returning false stops the read.
    using Key = std::function<bool(QString key)>;

    // Whether db is an open SQLite connection and every value is of a type bound here exactly as
    // the Qt driver binds it (text, integers, reals, null); otherwise the caller uses QSqlQuery.
    static bool canRead(const QSqlDatabase &db, const QVariantMap &values);
    // Runs sql with values bound by name (":NAME"); returns the database's reason on failure.
    static QString read(const QSqlDatabase &db, const QString &sql, const QVariantMap &values,
                        const Key &key);
};

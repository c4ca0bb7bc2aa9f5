#pragma once
// A PostgreSQL connection given as a libpq keyword/value string ("host=127.0.0.1 port=5432
// dbname=omv user=omv"). The password never comes this way: it is read from a file or the
// environment, so it shows neither in the process list nor in a shell history.

#include <QString>
#include <QStringList>

#include <optional>

struct PgConnectionInfo
{
    QString host;
    int port = 0; // 0: the driver's default
    QString databaseName;
    QString userName;
    // Other libpq keywords (sslmode, connect_timeout, ...), as QSqlDatabase::setConnectOptions
    // takes them.
    QString connectOptions;

    // The parsed string, or nullopt with *error saying what is wrong.
    static std::optional<PgConnectionInfo> parse(QStringView text, QString *error);

    // For messages: everything but secrets.
    QString describe() const;
};

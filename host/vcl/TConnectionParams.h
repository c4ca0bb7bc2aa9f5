#pragma once
// Where a database connection goes: the Qt SQL driver ("QSQLITE", "QPSQL", "QIBASE"), the
// database (a file for SQLite, a name on a server otherwise), the server, the login. The password
// lives only here, in memory: nothing prints, logs or shows it.
#include <QString>

struct TConnectionParams
{
    QString driver = QStringLiteral("QSQLITE");
    QString databaseName;
    QString hostName;
    int port = 0; // 0: the driver's default
    QString userName;
    QString password;
    QString connectOptions; // Qt's driver options, "KEY=VALUE;..."
    // Seconds; 0 leaves the driver's own behaviour (which may wait forever on a stalled server).
    // A server waits at most connectTimeout for the connection and cancels a statement that runs
    // longer than statementTimeout; SQLite waits at most statementTimeout for a locked file.
    int connectTimeout = 0;
    int statementTimeout = 0;
};

#include "SqlConnectionSetup.h"

#include "PostgresSessionSettings.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

using namespace Qt::StringLiterals;

void applyConnectionParams(QSqlDatabase &db, const TConnectionParams &params)
{
    db.setDatabaseName(params.databaseName);
    db.setHostName(params.hostName);
    // Zero or less means no port was configured, so the driver's own default stays in force.
    if (params.port > 0)
        db.setPort(params.port);
    db.setUserName(params.userName);
    db.setPassword(params.password);
}

QString connectionDescription(const TConnectionParams &p)
{
    if (p.driver == u"QSQLITE"_s)
        return u"%1 %2"_s.arg(p.driver, p.databaseName);
    // localhost is only for display; the connection itself is given the empty host name.
    QString server = p.hostName.isEmpty() ? u"localhost"_s : p.hostName;
    if (p.port > 0)
        server += u':' + QString::number(p.port);
    return u"%1 %2/%3"_s.arg(p.driver, server, p.databaseName);
}

QString qtDriverOptions(const TConnectionParams &params)
{
    QStringList options;
    if (!params.connectOptions.isEmpty())
        options.append(params.connectOptions);
    // libpq takes this one in seconds, while the SQLite option below is in milliseconds: 30
    // becomes 30000. The product is 64-bit because an int would overflow above 2147483 seconds.
    if (params.driver == u"QPSQL"_s && params.connectTimeout > 0)
        options.append(u"connect_timeout=%1"_s.arg(params.connectTimeout));
    if (params.driver == u"QSQLITE"_s && params.statementTimeout > 0)
        options.append(u"QSQLITE_BUSY_TIMEOUT=%1"_s.arg(qint64(params.statementTimeout) * 1000));
    return options.join(u';');
}

QString setUpPostgresSession(QSqlDatabase &db, const TConnectionParams &params,
                             const QString &description)
{
    // The PostgreSQL driver sends a bound date-time as an instant; the server compares it with
    // TIMESTAMP columns in the session's zone. Without this, day boundaries shift by the offset
    // between the server's zone and the user's. Zone and time-out go in one statement, one round
    // trip to a distant server, that fails as a whole: of two statements in one text the driver
    // reports only the first's outcome, and a time-out the server refused went unnoticed. Neither
    // comes from the user: the zone's name holds no quote or backslash and the time-out is a
    // whole number.
    QString statement =
        u"SELECT set_config('TimeZone', '"_s + postgresSessionTimeZone() + u"', false)"_s;
    const QString milliseconds = postgresStatementTimeoutMs(params);
    if (!milliseconds.isEmpty())
        statement += u", set_config('statement_timeout', '"_s + milliseconds + u"', false)"_s;
    QSqlQuery set(db);
    if (!set.exec(statement))
        return u"Não foi possível ajustar o fuso horário e o tempo limite das consultas da sessão "
               u"em %1: %2"_s.arg(description, set.lastError().text().trimmed());
    return {};
}

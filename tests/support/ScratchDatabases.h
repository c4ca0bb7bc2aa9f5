#pragma once
// Throw-away databases for tests that run over a real engine: a SQLite file in a temporary
// folder, or a PostgreSQL database of its own on the server that OMV_PG_HOST, OMV_PG_PORT,
// OMV_PG_DB, OMV_PG_USER and OMV_PG_PASSWORD_FILE point at (./omv test starts one). The
// PostgreSQL database gets a fresh name and is dropped again by the destructor.
#include <vcl/SqlConnectionSetup.h>
#include <vcl/TConnectionParams.h>

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>
#include <optional>

namespace scratch {

// The server of the environment, or nullopt with the reason in *whyNot.
inline std::optional<TConnectionParams> postgresFromEnvironment(QString *whyNot)
{
    const char *names[] = {"OMV_PG_HOST", "OMV_PG_PORT", "OMV_PG_DB", "OMV_PG_USER",
                           "OMV_PG_PASSWORD_FILE"};
    for (const char *name : names) {
        if (qEnvironmentVariableIsEmpty(name)) {
            *whyNot = QStringLiteral("%1 is not set: no PostgreSQL server for this test "
                                     "(./omv test starts one)")
                          .arg(QString::fromLatin1(name));
            return std::nullopt;
        }
    }
    QFile passwordFile(qEnvironmentVariable("OMV_PG_PASSWORD_FILE"));
    if (!passwordFile.open(QIODevice::ReadOnly)) {
        *whyNot = QStringLiteral("cannot read OMV_PG_PASSWORD_FILE");
        return std::nullopt;
    }
    TConnectionParams params;
    params.driver = QStringLiteral("QPSQL");
    params.hostName = qEnvironmentVariable("OMV_PG_HOST");
    params.port = qEnvironmentVariable("OMV_PG_PORT").toInt();
    params.databaseName = qEnvironmentVariable("OMV_PG_DB");
    params.userName = qEnvironmentVariable("OMV_PG_USER");
    params.password = QString::fromUtf8(passwordFile.readAll()).trimmed();
    return params;
}

// A database of its own on the environment's PostgreSQL server.
class PostgresDatabase
{
public:
    explicit PostgresDatabase(const TConnectionParams &server) : server_(server)
    {
        name_ = QStringLiteral("omv_t_") +
                QUuid::createUuid().toString(QUuid::Id128).left(16).toLower();
        error_ = runAdmin(QStringLiteral("CREATE DATABASE ") + name_);
        if (error_.isEmpty()) {
            params_ = server_;
            params_.databaseName = name_;
        }
    }
    ~PostgresDatabase()
    {
        if (error_.isEmpty())
            runAdmin(QStringLiteral("DROP DATABASE IF EXISTS ") + name_ +
                     QStringLiteral(" WITH (FORCE)"));
    }
    PostgresDatabase(const PostgresDatabase &) = delete;
    PostgresDatabase &operator=(const PostgresDatabase &) = delete;

    // Empty when the database was made.
    QString error() const { return error_; }
    const TConnectionParams &params() const { return params_; }
    QString name() const { return name_; }

private:
    // The name is ours (letters, digits, '_'); nothing from outside goes into the statement.
    QString runAdmin(const QString &statement)
    {
        const QString connection = QStringLiteral("scratch-admin-") + name_;
        QString error;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection);
            db.setHostName(server_.hostName);
            db.setPort(server_.port);
            db.setDatabaseName(server_.databaseName);
            db.setUserName(server_.userName);
            db.setPassword(server_.password);
            if (!db.open()) {
                error = db.lastError().text();
            } else {
                QSqlQuery query(db);
                if (!query.exec(statement))
                    error = query.lastError().text();
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(connection);
        return error;
    }

    TConnectionParams server_;
    TConnectionParams params_;
    QString name_;
    QString error_;
};

// Runs statements over params on a connection of its own; returns the first error, or empty.
inline QString execute(const TConnectionParams &params, const QStringList &statements)
{
    const QString connection = QStringLiteral("scratch-setup-") + QUuid::createUuid().toString();
    QString error;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(params.driver, connection);
        applyConnectionParams(db, params);
        if (!db.open()) {
            error = db.lastError().text();
        } else {
            db.transaction();
            for (const QString &statement : statements) {
                QSqlQuery query(db);
                if (!query.exec(statement)) {
                    error = query.lastError().text() + QStringLiteral(" in: ") + statement;
                    break;
                }
            }
            if (error.isEmpty())
                db.commit();
            else
                db.rollback();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return error;
}

} // namespace scratch

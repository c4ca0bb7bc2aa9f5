#pragma once
// The database connection of one worker thread, with the statements it has prepared. It lives
// and is used on that thread only (a Qt SQL connection belongs to the thread that made it).
//
// SQLite is opened read-only, so a missing file is an error and never a new empty database; a
// file removed or replaced under a running server is noticed at the next statement (the
// connection is reopened on the new file, or the call fails when there is none).
// Every statement is bounded by the request time limit: PostgreSQL through statement_timeout,
// SQLite through its busy time-out.
//
// SQLite: while a worker is busy, its statements share one read transaction for up to
// readWindow, so that each does not lock and check the file anew (most of a small query's
// cost); the transaction ends when the window is over or the worker has nothing to do (idle()),
// so other processes can still write, and see their changes read within that window. After any database error the connection is closed and
// opened afresh before the next statement, so a restarted database server is found again.
#include "AppServerConfig.h"
#include "ServiceError.h"
#include "SqlStatement.h"
#include "SqliteReader.h"

#include <vcl/TConnectionParams.h>

#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <memory>
#include <optional>

class WorkerDatabase
{
public:
    WorkerDatabase(const TConnectionParams &params, int workerIndex,
                   std::chrono::milliseconds statementTimeout);
    ~WorkerDatabase();
    WorkerDatabase(const WorkerDatabase &) = delete;
    WorkerDatabase &operator=(const WorkerDatabase &) = delete;

    // The statement prepared on this connection (opened first when needed), or the error.
    // The query is forward-only; call finish() on it once its rows are read.
    QSqlQuery *prepared(const SqlStatement &statement, ServiceError *error);
    // Runs a read statement with the text values bound by name (":P_NAME") and appends its rows
    // to packet, each field from the column of its name; fields no column gives take fill.
    // The error, if any (the connection is then reopened before next use).
    std::optional<ServiceError> readInto(const SqlStatement &statement,
                                         const QList<std::pair<QString, QString>> &values,
                                         DataPacket &packet, const QVariant &fill = {});
    // The error a failed query gives the caller; the connection is reopened before next use.
    ServiceError failed(const QSqlQuery &query);
    // Whether the last failure was the session itself being lost (PostgreSQL restarted or ended
    // it); reading clears it. The statement may then be run again once on a new session.
    bool takeLostSession();
    // Whether the database answers now with the tables the methods read (for /health).
    std::optional<ServiceError> check();
    // The worker has nothing to do: the read transaction, if any, ends now.
    void idle();

    static constexpr std::chrono::milliseconds readWindow{20};

private:
    std::optional<ServiceError> ensureOpen();
    std::optional<ServiceError> ensureSqliteRead();
    std::optional<ServiceError> open();
    // SQLite: whether the file at the path is still the one the connection has open.
    bool sameFileAsOpened() const;
    void close();
    ServiceError errorFrom(const QSqlError &error, const QString &what) const;
    ServiceError errorFrom(const SqliteReader::Failure &failure) const;
    ServiceError statementTimedOut() const; // the statement ran past the time-out
    std::optional<ServiceError> readRows(QSqlQuery &query, DataPacket &packet, const QVariant &fill);
    ServiceError failedSession(const QString &what);
    QString withoutPassword(QString text) const;

    TConnectionParams params_;
    QString connectionName_;
    std::chrono::milliseconds statementTimeout_;
    QSqlDatabase db_;
    QHash<QString, QSqlQuery> statements_;
    std::unique_ptr<SqliteReader> sqliteReader_; // SQLite: the statements of readInto
    bool broken_ = true; // not open yet
    bool lost_ = false;
    std::optional<std::chrono::steady_clock::time_point> readSince_; // SQLite read transaction
    std::optional<std::pair<quint64, quint64>> openedFile_; // SQLite: device and inode
};

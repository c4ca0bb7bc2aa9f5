#pragma once
// A PgBouncer of one test's own in front of the run's PostgreSQL server (OMV_PG_DIR, exported by
// scripts/pg-test-server start), started with `scripts/pg-test-server pooler MODE POOL_SIZE` on a
// loopback port and stopped by the destructor. Without the server or PgBouncer it is unavailable
// (the test skips), except under CI (CI set), where that is a failure.
#include "PgTestServerScript.h"
#include "ServerRequirement.h"

#include <vcl/TConnectionParams.h>

#include <QProcessEnvironment>
#include <gtest/gtest.h>

// In a test body: skips when the pooler did not start, or fails under CI.
#define OMV_REQUIRE_POOLER(pooler)                                                                 \
    do {                                                                                           \
        if (!(pooler).error().isEmpty())                                                           \
            OMV_SKIP_OR_FAIL(QStringLiteral("no PgBouncer: ") + (pooler).error());                 \
    } while (false)

class PgBouncerProcess
{
public:
    // mode: "transaction" or "session"; poolSize: server connections per database and login.
    PgBouncerProcess(const QString &mode, int poolSize)
    {
        if (qEnvironmentVariableIsEmpty("OMV_PG_DIR")) {
            error_ = QStringLiteral("OMV_PG_DIR is not set (./omv test starts the server)");
            return;
        }
        const PgTestServerRun started =
            script({QStringLiteral("pooler"), mode, QString::number(poolSize)});
        if (started.exitCode != 0) {
            error_ = QStringLiteral("pg-test-server pooler failed: ") + started.err;
            return;
        }
        const QHash<QString, QString> settings = started.exported(QStringLiteral("OMV_PGBOUNCER_"));
        port_ = settings.value(QStringLiteral("OMV_PGBOUNCER_PORT")).toInt();
        dir_ = settings.value(QStringLiteral("OMV_PGBOUNCER_DIR"));
        if (port_ <= 0 || dir_.isEmpty())
            error_ = QStringLiteral("pg-test-server pooler printed no port");
    }
    ~PgBouncerProcess()
    {
        if (!dir_.isEmpty())
            script({QStringLiteral("pooler-stop")});
    }
    PgBouncerProcess(const PgBouncerProcess &) = delete;
    PgBouncerProcess &operator=(const PgBouncerProcess &) = delete;

    // Empty when the pooler runs.
    QString error() const { return error_; }
    int port() const { return port_; }
    // The same database and login, through the pooler.
    TConnectionParams through(TConnectionParams params) const
    {
        params.hostName = QStringLiteral("127.0.0.1");
        params.port = port_;
        return params;
    }

private:
    PgTestServerRun script(const QStringList &arguments) const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("OMV_PGBOUNCER_DIR"), dir_);
        return runPgTestServer(arguments, environment, 60000,
                               QStringLiteral("pg-test-server did not finish"));
    }

    QString dir_;
    int port_ = 0;
    QString error_;
};

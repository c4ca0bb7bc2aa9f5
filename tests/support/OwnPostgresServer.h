#pragma once
// A throw-away PostgreSQL server of one test's own (scripts/pg-test-server with its own state file
// and folder), for tests that stop or restart the server: the run's shared server is never
// touched. Without the server binaries it is unavailable (the test skips), except under CI (CI
// set), where that is a failure. The destructor stops and removes it. Made WithStandby, it also
// has a streaming standby of its own (standbyParams), which a test may stop and start again.
#include "PgTestServerScript.h"
#include "ServerRequirement.h"

#include <vcl/TConnectionParams.h>

#include <QFile>
#include <QHash>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>

// In a test body: skips when the server did not start, or fails under CI.
#define OMV_REQUIRE_OWN_POSTGRES(server)                                                           \
    do {                                                                                           \
        if (!(server).error().isEmpty())                                                           \
            OMV_SKIP_OR_FAIL(QStringLiteral("no PostgreSQL server of its own: ") + (server).error());  \
    } while (false)

class OwnPostgresServer
{
public:
    enum class Standby { None, WithStandby };
    explicit OwnPostgresServer(Standby standby = Standby::None)
    {
        if (!dir_.isValid()) {
            error_ = QStringLiteral("no temporary folder");
            return;
        }
        // Run as root, the server runs as the postgres user, who must pass through this folder.
        QFile::setPermissions(dir_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                               QFile::ExeGroup | QFile::ExeOther);
        const PgTestServerRun started =
            standby == Standby::WithStandby
                ? script(QStringLiteral("start"), {QStringLiteral("--standby")})
                : script(QStringLiteral("start"));
        if (started.exitCode != 0) {
            error_ = QStringLiteral("pg-test-server start failed: ") + started.err;
            return;
        }
        settings_ = started.exported(QStringLiteral("OMV_PG_"));
        QFile password(settings_.value(QStringLiteral("OMV_PG_PASSWORD_FILE")));
        if (!password.open(QIODevice::ReadOnly)) {
            error_ = QStringLiteral("no password file from pg-test-server");
            return;
        }
        params_.driver = QStringLiteral("QPSQL");
        params_.hostName = settings_.value(QStringLiteral("OMV_PG_HOST"));
        params_.port = settings_.value(QStringLiteral("OMV_PG_PORT")).toInt();
        params_.databaseName = settings_.value(QStringLiteral("OMV_PG_DB"));
        params_.userName = settings_.value(QStringLiteral("OMV_PG_USER"));
        params_.password = QString::fromUtf8(password.readAll()).trimmed();
        if (standby == Standby::WithStandby) {
            standbyParams_ = params_;
            standbyParams_.port = settings_.value(QStringLiteral("OMV_PG_STANDBY_PORT")).toInt();
        }
        running_ = true;
    }
    ~OwnPostgresServer() { stop(); }
    OwnPostgresServer(const OwnPostgresServer &) = delete;
    OwnPostgresServer &operator=(const OwnPostgresServer &) = delete;

    // Empty when the server runs.
    QString error() const { return error_; }
    const TConnectionParams &params() const { return params_; }
    // The file holding the role's password, for programs that take one (omv-demo-db).
    QString passwordFile() const { return settings_.value(QStringLiteral("OMV_PG_PASSWORD_FILE")); }

    // The standby's connection (port 0 without one): the same logins as the primary.
    const TConnectionParams &standbyParams() const { return standbyParams_; }

    bool restart() { return script(QStringLiteral("restart")).exitCode == 0; }
    bool stopStandby() { return script(QStringLiteral("standby-stop")).exitCode == 0; }
    bool startStandby() { return script(QStringLiteral("standby-start")).exitCode == 0; }
    void stop()
    {
        if (running_)
            script(QStringLiteral("stop"));
        running_ = false;
    }

private:
    PgTestServerRun script(const QString &command, const QStringList &extra = {}) const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"OMV_PG_HOST", "OMV_PG_PORT", "OMV_PG_DB", "OMV_PG_USER",
                                 "OMV_PG_PASSWORD_FILE", "OMV_PG_DIR", "OMV_PG_STANDBY_PORT"})
            environment.remove(QString::fromLatin1(name));
        environment.insert(QStringLiteral("OMV_PG_STATE_FILE"),
                           dir_.filePath(QStringLiteral("state")));
        environment.insert(QStringLiteral("TMPDIR"), dir_.path());
        if (command != QStringLiteral("start"))
            environment.insert(QStringLiteral("OMV_PG_DIR"),
                               settings_.value(QStringLiteral("OMV_PG_DIR")));
        return runPgTestServer(QStringList{command} + extra, environment, 120000,
                               QStringLiteral("pg-test-server %1 did not finish").arg(command));
    }

    QTemporaryDir dir_;
    QHash<QString, QString> settings_;
    TConnectionParams params_;
    TConnectionParams standbyParams_;
    QString error_;
    bool running_ = false;
};

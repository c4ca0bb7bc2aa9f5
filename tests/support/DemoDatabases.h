#pragma once
// Demo databases built by omv-demo-db for one test binary: a SQLite file, and a PostgreSQL
// database of its own when the environment names a server (see ScratchDatabases.h). Built once,
// on first use; register one with ::testing::AddGlobalTestEnvironment.
#include "support/ScratchDatabases.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace demo_databases_detail {
using namespace Qt::StringLiterals;
// The demo databases, built once per process on first use (the definition tests need none).
class DemoDatabases : public ::testing::Environment
{
public:
    explicit DemoDatabases(int orders = 200, int products = 300)
        : orders(orders), products(products)
    {
    }
    void TearDown() override { postgresDb.reset(); }

    void build()
    {
        if (built)
            return;
        built = true;
        // The builder sits next to the test binaries (build/bin) unless OMV_BUILD_DIR says where.
        const QString buildDir = qEnvironmentVariable("OMV_BUILD_DIR");
        const QString builder = buildDir.isEmpty()
                                    ? QCoreApplication::applicationDirPath() + u"/omv-demo-db"_s
                                    : buildDir + u"/bin/omv-demo-db"_s;
        const QStringList scale{u"--orders"_s, QString::number(orders), u"--products"_s,
                                QString::number(products), u"--seed"_s, u"7"_s, u"--quiet"_s};
        dir.emplace();
        sqlite.databaseName = dir->filePath(u"demo.sqlite"_s);
        sqliteError = run(builder, QStringList{u"--sqlite"_s, sqlite.databaseName} + scale);

        const auto server = scratch::postgresFromEnvironment(&postgresSkip);
        if (!server)
            return;
        postgresDb = std::make_unique<scratch::PostgresDatabase>(*server);
        postgresError = postgresDb->error();
        if (!postgresError.isEmpty())
            return;
        postgres = postgresDb->params();
        const QString passwordFile = qEnvironmentVariable("OMV_PG_PASSWORD_FILE");
        const QString connection = u"host=%1 port=%2 dbname=%3 user=%4"_s.arg(
            postgres.hostName, QString::number(postgres.port), postgres.databaseName,
            postgres.userName);
        postgresError =
            run(builder,
                QStringList{u"--pg"_s, connection, u"--password-file"_s, passwordFile} + scale);
    }

    static QString run(const QString &program, const QStringList &arguments)
    {
        if (!QFile::exists(program))
            return u"%1 is not built"_s.arg(program);
        QProcess process;
        process.start(program, arguments);
        if (!process.waitForFinished(120'000) || process.exitStatus() != QProcess::NormalExit ||
            process.exitCode() != 0)
            return u"omv-demo-db failed: "_s + QString::fromUtf8(process.readAllStandardError());
        return {};
    }

    int orders;
    int products;
    bool built = false;
    std::optional<QTemporaryDir> dir;
    TConnectionParams sqlite;
    QString sqliteError;
    TConnectionParams postgres;
    QString postgresSkip;
    QString postgresError;
    std::unique_ptr<scratch::PostgresDatabase> postgresDb;
};

} // namespace demo_databases_detail

using demo_databases_detail::DemoDatabases;

// omv-demo-db on PostgreSQL: the same data as on SQLite for the same seed, a replace that is
// all or nothing, and dates that compare with bound QDateTime parameters. Runs against the
// server ./omv test starts (OMV_PG_*); skipped without one.

#include "DemoDbTestSupport.h"

#include "support/ScratchDatabases.h"
#include "support/ServerRequirement.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;
using demodb::runBuilder;

namespace {

// Gives each test a scratch database of its own, to be filled by the builder, plus a folder for
// the SQLite files it is compared with.
class DemoDbPostgres : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString whyNot;
        const auto params = scratch::postgresFromEnvironment(&whyNot);
        // The macro has to leave SetUp() here, since the next line dereferences params.
        if (!params)
            OMV_SKIP_OR_FAIL(whyNot);
        server = *params;
        database = std::make_unique<scratch::PostgresDatabase>(server);
        // A fatal failure in SetUp() keeps the test body from running against a database that was
        // not created.
        ASSERT_TRUE(database->error().isEmpty()) << database->error().toStdString();
    }

    // The arguments that point the builder at the scratch database; callers append scale(). The
    // password travels by file because the connection string refuses a password keyword.
    QStringList target() const
    {
        return {u"--pg"_s,
                u"host=%1 port=%2 dbname=%3 user=%4"_s.arg(server.hostName)
                    .arg(server.port)
                    .arg(database->name(), server.userName),
                u"--password-file"_s, qEnvironmentVariable("OMV_PG_PASSWORD_FILE"), u"--quiet"_s};
    }

    // The caller owns the connection. Tests that build again afterwards keep it in an inner block,
    // so that no session of theirs is left holding locks on tables the builder wants to drop.
    std::unique_ptr<demodb::Connection> connect() const
    {
        return std::make_unique<demodb::Connection>(server.hostName, server.port, database->name(),
                                                    server.userName, server.password);
    }

    // Builds the reference data for a seed. The order and product counts must stay equal to those
    // in scale(), or the checksums would differ for reasons unrelated to the engine.
    QString sqliteChecksum(int seed)
    {
        const QString file = sqliteDir.filePath(u"seed%1.db"_s.arg(seed));
        const auto result =
            runBuilder({u"--sqlite"_s, file, u"--orders"_s, u"300"_s, u"--products"_s, u"400"_s,
                        u"--seed"_s, QString::number(seed), u"--quiet"_s});
        // EXPECT, because GoogleTest's ASSERT macros cannot be used in a function that returns a
        // value.
        EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
        demodb::Connection db(file);
        return demodb::contentChecksum(db.db());
    }

    static QStringList scale(int seed)
    {
        return {u"--orders"_s, u"300"_s,    u"--products"_s,
                u"400"_s,      u"--seed"_s, QString::number(seed)};
    }

    TConnectionParams server;
    std::unique_ptr<scratch::PostgresDatabase> database;
    QTemporaryDir sqliteDir;
};

TEST_F(DemoDbPostgres, HoldsTheSameDataAsSqliteForTheSameSeed)
{
    const auto result = runBuilder(target() + scale(7));
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_TRUE(result.out.contains(u"PEDIDO"_s));

    const auto db = connect();
    ASSERT_TRUE(db->isOpen()) << db->error().toStdString();
    const QString checksum = demodb::contentChecksum(db->db());
    // A failed read yields text starting with "error"; without this check two reads that failed
    // alike could pass as equal data.
    ASSERT_FALSE(checksum.startsWith(u"error"_s)) << checksum.toStdString();
    EXPECT_EQ(checksum, sqliteChecksum(7));
}

TEST_F(DemoDbPostgres, ExistingTablesAreReplacedOnlyWhenAsked)
{
    ASSERT_EQ(runBuilder(target() + scale(7)).exitCode, 0);
    QString before;
    {
        const auto db = connect();
        before = demodb::contentChecksum(db->db());
    }

    // Seed 8 differs from the stored seed 7, so a build that wrote in spite of its refusal would
    // show in the checksum.
    const auto refused = runBuilder(target() + scale(8));
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains(u"use --replace"_s)) << refused.err.toStdString();
    {
        const auto db = connect();
        EXPECT_EQ(demodb::contentChecksum(db->db()), before) << "a refused build changed the data";
    }

    const auto replaced = runBuilder(target() + scale(8) + QStringList{u"--replace"_s});
    ASSERT_EQ(replaced.exitCode, 0) << replaced.err.toStdString();
    const auto db = connect();
    EXPECT_EQ(demodb::contentChecksum(db->db()), sqliteChecksum(8));
}

TEST_F(DemoDbPostgres, FailedReplaceLeavesTheOldData)
{
    ASSERT_EQ(runBuilder(target() + scale(7)).exitCode, 0);
    // HISTSITPEDIDO is left out because the test itself drops that table below, so it cannot be
    // compared afterwards.
    const QStringList kept = {u"FILIAL"_s,  u"PARAMFILIAL"_s,      u"VENDEDOR"_s, u"PRODUTO"_s,
                              u"CLIENTE"_s, u"LOCALENTRCLIENTE"_s, u"PEDIDO"_s,   u"ITEMPEDIDO"_s};
    QString before;
    {
        // A type where the history table was makes the rebuild fail half-way: after it has
        // dropped the old tables and created the first new ones.
        const auto db = connect();
        before = demodb::contentChecksum(db->db(), kept);
        QSqlQuery query(db->db());
        // The table goes first because PostgreSQL does not let a table and a composite type share
        // a name within a schema. That same rule makes the rebuild collide with the type.
        ASSERT_TRUE(query.exec(u"DROP TABLE HISTSITPEDIDO"_s));
        ASSERT_TRUE(query.exec(u"CREATE TYPE HISTSITPEDIDO AS (X INTEGER)"_s));
    }
    const auto failed = runBuilder(target() + scale(8) + QStringList{u"--replace"_s});
    EXPECT_EQ(failed.exitCode, 1);
    // PostgreSQL folds unquoted names to lower case, so its message may not spell the table as the
    // schema does.
    EXPECT_TRUE(failed.err.contains(u"histsitpedido"_s, Qt::CaseInsensitive))
        << failed.err.toStdString();
    const auto db = connect();
    // Equality with seed 7 shows that both the drops and the new tables were rolled back.
    EXPECT_EQ(demodb::contentChecksum(db->db(), kept), before);
}

// The driver sends a bound QDateTime as an instant; with the session in the client's zone a
// DATE or TIMESTAMP column compares with it on the local calendar, boundary days included.
TEST_F(DemoDbPostgres, StoredDatesCompareWithBoundDateTimes)
{
    ASSERT_EQ(runBuilder(target() + scale(7)).exitCode, 0);
    const auto db = connect();
    {
        QSqlQuery zone(db->db());
        // SET takes no bound parameters, hence set_config(). Its false makes the zone last for the
        // session rather than the transaction, so the queries below must use this same connection.
        ASSERT_TRUE(zone.prepare(u"SELECT set_config('TimeZone', ?, false)"_s));
        zone.addBindValue(QString::fromUtf8(QTimeZone::systemTimeZoneId()));
        ASSERT_TRUE(zone.exec());
    }
    // Starting at the earliest order puts real rows on the lower boundary day, where a shift
    // between zones would lose them.
    const QDate from = demodb::scalar(db->db(), u"SELECT MIN(DTPEDIDO) FROM PEDIDO"_s).toDate();
    ASSERT_TRUE(from.isValid());
    const QDate to = from.addDays(40);
    // The upper bound is the last second of the day, so that rows stamped during that day still
    // count.
    const QVariantList range = {QDateTime(from, QTime(0, 0)), QDateTime(to, QTime(23, 59, 59))};
    // The same days as text. ISO dates sort in calendar order, so comparing them with TO_CHAR
    // output gives a count that no zone conversion touches.
    const QVariantList days = {from.toString(Qt::ISODate), to.toString(Qt::ISODate)};

    const qint64 byDay = demodb::scalar(db->db(),
                                        u"SELECT COUNT(*) FROM PEDIDO WHERE "
                                        u"TO_CHAR(DTPEDIDO, 'YYYY-MM-DD') BETWEEN ? AND ?"_s,
                                        days)
                             .toLongLong();
    // Keeps the comparison below from passing as 0 = 0.
    ASSERT_GT(byDay, 0);
    EXPECT_EQ(demodb::scalar(db->db(),
                             u"SELECT COUNT(*) FROM PEDIDO WHERE DTPEDIDO BETWEEN ? AND ?"_s, range)
                  .toLongLong(),
              byDay);
    // Repeats the check on the status history's date column, again with the text comparison as
    // reference.
    EXPECT_EQ(demodb::scalar(
                  db->db(), u"SELECT COUNT(*) FROM HISTSITPEDIDO WHERE DTHISTSIT BETWEEN ? AND ?"_s,
                  range)
                  .toLongLong(),
              demodb::scalar(db->db(),
                             u"SELECT COUNT(*) FROM HISTSITPEDIDO WHERE "
                             u"TO_CHAR(DTHISTSIT, 'YYYY-MM-DD') BETWEEN ? AND ?"_s,
                             days)
                  .toLongLong());
}

} // namespace

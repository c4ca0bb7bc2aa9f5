// The batch mode with a [replica] standby in the settings: omv-host over a demo database built
// by omv-demo-db on a real primary, read from its real streaming standby, the PDF read back with
// pdftotext. The output says how fresh its data is; with the standby stopped it says that the
// primary was read instead.
#include "HostProcess.h"
#include "packages/omv07230/module/TestSettingsFile.h"
#include "support/OwnPostgresServer.h"
#include "support/ReportRuns.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QThread>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The fixture fills the primary with demo data, waits until the standby holds as many orders, and
// then writes settings that name both servers. savedPdfText runs the host on those settings and
// returns the text of the PDF it wrote. The test calls it once with the standby running and once
// with it stopped, so the state of the standby is what separates the two outputs.
class BatchReplicaTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!server.error().isEmpty())
            OMV_SKIP_OR_FAIL(u"no PostgreSQL server with a standby: "_s + server.error());
        const TConnectionParams &primary = server.params();
        const QString passwordFile = settings.folder() + u"/omv.pass"_s;
        QFile password(passwordFile);
        ASSERT_TRUE(password.open(QIODevice::WriteOnly));
        password.write(primary.password.toUtf8() + '\n');
        password.close();
        // A password file that others may read draws a warning from the host, so this one is
        // narrowed to its owner.
        password.setPermissions(QFile::ReadOwner | QFile::WriteOwner);

        // The four-argument arg() replaces the markers in one pass, so a value that itself
        // contains "%2" is not expanded again. The password stays out of this string and travels
        // by file.
        const QString connection = u"host=%1 port=%2 dbname=%3 user=%4"_s.arg(
            primary.hostName, QString::number(primary.port), primary.databaseName,
            primary.userName);
        bool ok = false;
        const QString built = reporttest::runReader(
            HostProcess::executable(u"omv-demo-db"_s),
            {u"--pg"_s, connection, u"--password-file"_s, passwordFile, u"--orders"_s, u"300"_s,
             u"--products"_s, u"400"_s, u"--seed"_s, u"7"_s, u"--quiet"_s},
            &ok);
        ASSERT_TRUE(ok) << built.toStdString();
        // Streaming replication can lag behind the primary, so the end of the build does not mean
        // that the standby has the rows yet.
        awaitReplay();

        // Both groups carry the same keys, and one password file serves both, because a streaming
        // standby has the roles of its primary.
        const auto connectionKeys = [&](const QString &group, const TConnectionParams &params) {
            return TestSettingsFile::Values{{group + u"/driver"_s, u"QPSQL"_s},
                                            {group + u"/host"_s, params.hostName},
                                            {group + u"/port"_s, params.port},
                                            {group + u"/name"_s, params.databaseName},
                                            {group + u"/user"_s, params.userName},
                                            {group + u"/passwordFile"_s, u"omv.pass"_s}};
        };
        settings.set(connectionKeys(u"database"_s, primary) +
                     connectionKeys(u"replica"_s, server.standbyParams()) +
                     TestSettingsFile::Values{
                         {u"replica/maxLagSeconds"_s, 300},
                         {u"packages/OMV07230"_s, TestSettingsFile::screenPackage()},
                         {u"reports/dir"_s, QVariant(qEnvironmentVariable("OMV_SOURCE_DIR") +
                                                     u"/demo/reports"_s)}});
    }

    // Until the standby holds every order the primary holds.
    void awaitReplay()
    {
        const QString orders = u"SELECT count(*) FROM PEDIDO"_s;
        const QString onPrimary = reporttest::select(server.params(), orders).value(0).value(0);
        // An empty count could equal an empty answer from the standby and end the wait with
        // nothing replayed.
        ASSERT_FALSE(onPrimary.isEmpty());
        QDeadlineTimer deadline(60000);
        const QString exists = u"SELECT to_regclass('pedido') IS NOT NULL"_s;
        // The table is looked for first, and || skips the count while it is missing. to_regclass
        // gives NULL for an unknown name instead of an error.
        while (reporttest::select(server.standbyParams(), exists).value(0).value(0) != u"true"_s ||
               reporttest::select(server.standbyParams(), orders).value(0).value(0) != onPrimary) {
            ASSERT_FALSE(deadline.hasExpired()) << "the standby never caught up";
            QThread::msleep(100);
        }
    }

    // "Resumo por vendedor" into a PDF by the batch mode; its text as one line.
    QString savedPdfText(const QString &name)
    {
        const QString file = settings.folder() + u'/' + name + u".pdf"_s;
        QProcessEnvironment environment;
        environment.insert(u"OMV_DATA_DIR"_s, settings.folder());
        const HostRun run = HostProcess::run(
            {u"--config"_s, settings.path(), u"--open"_s, u"OMV07230"_s, u"--set"_s,
             u"rbtLiquidacao=true"_s, u"--set"_s, u"medProdIni=101001"_s, u"--set"_s,
             u"medProdFinal=903012"_s, u"--report"_s, u"Resumo por vendedor"_s, u"--save-as"_s,
             file},
            true, environment);
        // A non-fatal check, since the ASSERT macros return void and cannot be used in a function
        // that returns a QString.
        EXPECT_EQ(run.exitCode, 0) << run.standardError.toStdString();
        bool ok = false;
        return reporttest::runReader(u"pdftotext"_s, {file, u"-"_s}, &ok).simplified();
    }

    OwnPostgresServer server{OwnPostgresServer::Standby::WithStandby};
    TestSettingsFile settings{false};
};

} // namespace

TEST_F(BatchReplicaTest, TheOutputSaysHowFreshTheStandbysDataIsOrThatThePrimaryWasRead)
{
    const QString fresh = savedPdfText(u"replica"_s);
    static const QRegularExpression stamp(
        u"Definição versão \\d+ · parâmetros [0-9a-f]{8} · Dados até "
        u"\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d"_s);
    // The pattern is not anchored: the stamp may stand anywhere in the text, for example "Dados
    // até 05/03/2024 10:15:00" after the version and eight hex digits.
    EXPECT_TRUE(stamp.match(fresh).hasMatch()) << fresh.toStdString();

    ASSERT_TRUE(server.stopStandby());
    // The guard starts the standby again however the test body is left, a failed assertion
    // included.
    const auto restart = qScopeGuard([this] { server.startStandby(); });
    const QString primary = savedPdfText(u"principal"_s);
    EXPECT_TRUE(primary.contains(u"Dados do servidor principal: a réplica não respondeu"_s))
        << primary.toStdString();
    // The freshness note belongs to data read from the standby, so it must be gone here.
    EXPECT_FALSE(primary.contains(u"Dados até"_s));
}

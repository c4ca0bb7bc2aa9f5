// Reports and the pickers' search workers on a read replica: a real primary with a real streaming
// standby (scripts/pg-test-server start --standby). What is read where is told by the server's
// own port (inet_server_port()), and every output read with a standby configured says how fresh
// its data is, or that the primary was read and why.
#include "support/OwnPostgresServer.h"
#include "support/ReportRuns.h"
#include "support/ScratchDatabases.h"

#include <pickers/QueryRowSource.h>
#include <pickers/SqlWorker.h>
#include <components/TADOIBQuery.h>
#include <vcl/TADOConnection.h>
#include <vcl/TField.h>
#include <vcl/PostgresSessionSettings.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QTimeZone>
#include <memory>

using namespace Qt::StringLiterals;
using namespace reporttest;

namespace {

// The report behind the runs that name no definition of their own. PORTA is filled by the server
// that executes the query, so a printed row carries the proof of where it was read. It must stay
// the last of the three columns, because portOf() takes everything from the third field on.
const QByteArray balances = R"({
  "title": "Saldos",
  "queries": [{"name": "saldos",
               "sql": "SELECT ID, NOME, inet_server_port() AS PORTA FROM SALDO ORDER BY ID"}],
  "columns": [{"field": "ID", "caption": "Id", "format": "integer"},
              {"field": "NOME", "caption": "Nome"},
              {"field": "PORTA", "caption": "Porta", "format": "integer"}]
})";

const QString stamp = u"Definição versão 1 · parâmetros 00000000"_s;

// One primary and one standby serve all the tests of a suite, and SALDO is never emptied between
// them. Tests therefore write under IDs of their own and look for their row among whatever else is
// there. The usual path is to write on the primary, wait for the replay, run a report or a search
// worker, and compare the port it read from with the two servers' ports.
class ReportReplica : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        server_ = std::make_unique<OwnPostgresServer>(OwnPostgresServer::Standby::WithStandby);
        // A server that failed to start is not reported here: SetUp() reads its error and skips or
        // fails each test. The table is created on the primary alone and reaches the standby by
        // replication.
        if (server_->error().isEmpty())
            setUpError_ = scratch::execute(
                server_->params(), {u"CREATE TABLE SALDO (ID INTEGER PRIMARY KEY, NOME TEXT)"_s});
    }
    static void TearDownTestSuite() { server_.reset(); }

    void SetUp() override
    {
        ASSERT_TRUE(server_);
        // This comes before the check of setUpError_, which says nothing about the table when
        // there was no server to create it on.
        if (!server_->error().isEmpty())
            OMV_SKIP_OR_FAIL(u"no PostgreSQL server with a standby: "_s + server_->error());
        ASSERT_EQ(setUpError_, QString());
    }

    static const TConnectionParams &primary() { return server_->params(); }
    // A limit of 0 means no limit at all, and it also rules out falling back to the primary. A
    // positive limit allows the fallback when the standby is too far behind or does not answer.
    static ReadReplica replica(int maxLagSeconds)
    {
        return ReadReplica{server_->standbyParams(), maxLagSeconds};
    }

    // Writes a row on the primary and waits until the standby has replayed it.
    static void writeAndAwaitReplay(int id, const QString &name)
    {
        // ON CONFLICT makes the call repeatable: the parameterized test writes row 50 once per
        // case into the same table. An existing row keeps its old name.
        ASSERT_EQ(scratch::execute(primary(), {u"INSERT INTO SALDO VALUES (%1, '%2') ON CONFLICT (ID) DO NOTHING"_s.arg(id).arg(
                                                  name)}),
                  QString());
        // The table itself may not have reached the standby yet.
        QDeadlineTimer deadline(30000);
        // to_regclass() gives NULL for a table that does not exist, where selecting from it would
        // be an error, so this loop has to finish before the next one starts. value() yields an
        // empty default when there is no row, which simply counts as not yet. Both loops share the
        // one deadline of 30 seconds.
        while (select(server_->standbyParams(), u"SELECT to_regclass('saldo') IS NOT NULL"_s)
                   .value(0)
                   .value(0) != u"true"_s) {
            ASSERT_FALSE(deadline.hasExpired()) << "the standby never replayed the table";
            QThread::msleep(50);
        }
        while (select(server_->standbyParams(), u"SELECT 1 FROM SALDO WHERE ID = ?"_s, {id})
                   .isEmpty()) {
            ASSERT_FALSE(deadline.hasExpired()) << "the standby never replayed row " << id;
            QThread::msleep(50);
        }
    }

    // Waits until the standby's last replayed transaction is more than seconds old.
    static void awaitStandbyLagOver(int seconds)
    {
        // The lag cannot exceed the wanted seconds before that much time has passed, so the wait
        // is added to the allowance: 2 seconds give a deadline of 32.
        QDeadlineTimer deadline(30000 + seconds * 1000);
        // The age of the last replayed commit grows as long as the primary commits nothing new, so
        // the caller must not write while waiting. With nothing replayed yet the comparison is
        // NULL and the loop goes on.
        const QString lag = u"SELECT extract(epoch FROM clock_timestamp() - "
                            u"pg_last_xact_replay_timestamp()) > ?"_s;
        while (select(server_->standbyParams(), lag, {seconds}).value(0).value(0) != u"true"_s) {
            ASSERT_FALSE(deadline.hasExpired()) << "the standby's lag never grew";
            QThread::msleep(100);
        }
    }

    // Result and sink stay together so that a test can also check what was printed by a run that
    // failed.
    struct Run
    {
        ReportRunResult result;
        RecordingSink sink;
    };

    static std::unique_ptr<Run> runOn(const std::optional<ReadReplica> &replica,
                                      const QByteArray &definition = balances)
    {
        auto run = std::make_unique<Run>();
        const ReportDefinition def = definitionOf(definition);
        TReportDesignerDialog dialog;
        ReportRunRequest request;
        // The request holds a pointer, so the definition has to live until runReport() returns.
        request.definition = &def;
        request.parameters = bindReportParameters(def, primary().driver, dialog);
        request.database = primary();
        request.replica = replica;
        // The summary ends without a line break, so whatever the run appends about freshness lands
        // on the stamp's own line.
        request.filterSummary = u"Filial: 0001\n"_s + stamp;
        run->result = runReport(request, run->sink);
        return run;
    }

    // The port every row was read from (the ports of the rows, all alike).
    static QString portOf(const Run &run)
    {
        // Detail rows are the bands starting with "D ", such as "D 1|primeiro|" followed by the
        // port. Without any such row the result is empty, which matches neither server's port.
        QString port;
        for (const QString &band : run.sink.bands) {
            if (band.startsWith(u"D "_s))
                port = band.section(u'|', 2);
        }
        return port;
    }

    // The server a picker's search worker reads from, or its open error.
    static QString workerReads(const std::optional<ReadReplica> &replica)
    {
        // The job runs on the worker's side while this thread blocks on the semaphore. Failures
        // come back as text starting with "erro: ", so a caller can compare the answer with a port
        // or check the message.
        SqlWorker worker(primary(), replica);
        QSemaphore done;
        QString answer;
        worker.submit([&](QSqlDatabase &db, const QString &openError) {
            if (!openError.isEmpty()) {
                answer = u"erro: "_s + openError;
            } else {
                QSqlQuery query(db);
                answer = query.exec(u"SELECT inet_server_port()"_s) && query.next()
                             ? query.value(0).toString()
                             : u"erro: "_s + query.lastError().text();
            }
            // Released last, after the answer is complete, because the waiting thread reads it
            // right afterwards.
            done.release();
        });
        EXPECT_TRUE(done.tryAcquire(1, 60000));
        return answer;
    }

    static QString primaryPort() { return QString::number(primary().port); }
    static QString standbyPort() { return QString::number(server_->standbyParams().port); }

    static std::unique_ptr<OwnPostgresServer> server_;
    static QString setUpError_;
};

std::unique_ptr<OwnPostgresServer> ReportReplica::server_;
QString ReportReplica::setUpError_;

// Reads back the time printed at the very end of a summary. The result is invalid when the summary
// ends in anything else, such as the note that the primary was read.
QDateTime dataUntil(const QString &summary)
{
    static const QRegularExpression pattern(
        u"Dados até (\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d)$"_s);
    const QRegularExpressionMatch match = pattern.match(summary);
    if (!match.hasMatch())
        return {};
    // The printed time names no zone and is taken to be in the PostgreSQL session's zone, or the
    // system's if that one is unknown here. setTimeZone() keeps the clock reading and changes only
    // the zone it belongs to, so the value can be compared with the local times of the test.
    QTimeZone zone(postgresSessionTimeZone().toLatin1());
    if (!zone.isValid())
        zone = QTimeZone::systemTimeZone();
    QDateTime at = QDateTime::fromString(match.captured(1), u"dd/MM/yyyy HH:mm:ss"_s);
    at.setTimeZone(zone);
    return at;
}

} // namespace

TEST_F(ReportReplica, ARowWrittenOnThePrimaryIsReportedFromTheStandbyWithItsReplayTime)
{
    // Taken before the write and widened by a second, as is the later bound, to leave room for
    // rounding.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    writeAndAwaitReplay(1, u"primeiro"_s);
    const auto run = runOn(replica(300));
    const QDateTime after = QDateTime::currentDateTime().addSecs(1);

    ASSERT_TRUE(run->result.ok) << run->result.error.toStdString();
    EXPECT_TRUE(run->sink.bands.contains(u"D 1|primeiro|"_s + standbyPort()))
        << run->sink.bands.join(u'\n').toStdString();
    EXPECT_EQ(portOf(*run), standbyPort()) << "read on the standby";
    // Beside the definition stamp, on its line.
    EXPECT_TRUE(run->sink.summaryText.startsWith(u"Filial: 0001\n"_s + stamp + u" · Dados até "_s))
        << run->sink.summaryText.toStdString();
    const QDateTime until = dataUntil(run->sink.summaryText);
    ASSERT_TRUE(until.isValid()) << run->sink.summaryText.toStdString();
    // The summary shows whole seconds, so the bound drops its milliseconds too. If the test starts
    // at 10:00:05.700, the bound is 10:00:04.000, and a commit at 10:00:05.750, printed as
    // 10:00:05, passes.
    EXPECT_GE(until, before.addMSecs(-before.time().msec())) << "the insert's commit time";
    EXPECT_LE(until, after);

    EXPECT_EQ(workerReads(replica(300)), standbyPort()) << "the picker searches the standby too";
}

TEST_F(ReportReplica, APickersSearchOverTheSharedConnectionReadsTheStandby)
{
    writeAndAwaitReplay(5, u"quinto"_s);
    TADOConnection connection;
    connection.SetParams(primary());
    // The replica is set on the connection, not on the query: the row source has to find it from
    // there.
    connection.SetReplica(replica(300));
    TADOIBQuery query;
    query.SetADOConnection(&connection);
    query.SQL().SetText(u"SELECT ID, NOME, inet_server_port() AS PORTA FROM SALDO ORDER BY ID"_s);
    query.Open();
    QueryRowSource source(query, *query.FieldByName(u"ID"_s));
    QString failure;
    QObject::connect(&source, &PickerRowSource::failed, [&](const QString &m) { failure = m; });
    source.setSearch(PickerSearch{u"quinto"_s, false, {u"NOME"_s}});
    QDeadlineTimer deadline(30000);
    // The answer arrives through this thread's event loop, so the loop must keep processing events
    // while it waits. It ends on a row, a failure or the deadline, and the failure is checked
    // first below so that its text is shown.
    while (!source.row(0) && failure.isEmpty() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_EQ(failure, QString());
    const QVariantList *row = source.row(0);
    ASSERT_NE(row, nullptr) << "the search never answered";
    EXPECT_EQ(row->value(1).toString(), u"quinto"_s);
    EXPECT_EQ(row->value(2).toString(), standbyPort()) << "the search ran on the standby";
    EXPECT_EQ(query.FieldByName(u"PORTA"_s)->AsString(), primaryPort())
        << "the query itself stays on the shared connection";
}

TEST_F(ReportReplica, WithoutAReplicaThePrimaryIsReadAndNothingIsAdded)
{
    writeAndAwaitReplay(2, u"segundo"_s);
    const auto run = runOn(std::nullopt);
    ASSERT_TRUE(run->result.ok) << run->result.error.toStdString();
    EXPECT_EQ(portOf(*run), primaryPort());
    // Compared whole, unlike in the other tests, so that any added note about freshness would fail
    // here.
    EXPECT_EQ(run->sink.summaryText, u"Filial: 0001\n"_s + stamp);
    EXPECT_EQ(workerReads(std::nullopt), primaryPort());
}

TEST_F(ReportReplica, AStandbyFurtherBehindThanItsLimitGivesWayToThePrimaryAndTheStampSaysSo)
{
    writeAndAwaitReplay(3, u"terceiro"_s);
    // Waiting past 2 seconds puts the standby clearly over the limit of 1 used below.
    awaitStandbyLagOver(2);

    const auto behind = runOn(replica(1));
    ASSERT_TRUE(behind->result.ok) << behind->result.error.toStdString();
    EXPECT_EQ(portOf(*behind), primaryPort());
    EXPECT_TRUE(behind->sink.summaryText.startsWith(
        u"Filial: 0001\n"_s + stamp +
        u" · Dados do servidor principal: a réplica está "_s))
        << behind->sink.summaryText.toStdString();
    // The measured lag in the middle of the note varies from run to run, so only its start and end
    // are checked.
    EXPECT_TRUE(behind->sink.summaryText.endsWith(u" s atrás do servidor principal (limite de 1 s)"_s))
        << behind->sink.summaryText.toStdString();
    EXPECT_EQ(workerReads(replica(1)), primaryPort());

    // The same standby within a wider limit, or with none, is read.
    for (const int limit : {300, 0}) {
        const auto within = runOn(replica(limit));
        ASSERT_TRUE(within->result.ok) << within->result.error.toStdString();
        EXPECT_EQ(portOf(*within), standbyPort()) << "limit " << limit;
        EXPECT_TRUE(dataUntil(within->sink.summaryText).isValid())
            << within->sink.summaryText.toStdString();
    }
}

TEST_F(ReportReplica, AStoppedStandbyGivesWayToThePrimaryUnlessItIsTheOnlySource)
{
    // The row has to be written before the standby stops, since the helper waits for the replay.
    writeAndAwaitReplay(4, u"quarto"_s);
    ASSERT_TRUE(server_->stopStandby());
    // The other tests of the suite share this standby, so it is started again on every way out, a
    // failed assertion included.
    const auto restart = qScopeGuard([] { EXPECT_TRUE(server_->startStandby()); });

    const auto fallback = runOn(replica(300));
    ASSERT_TRUE(fallback->result.ok) << fallback->result.error.toStdString();
    EXPECT_EQ(portOf(*fallback), primaryPort());
    EXPECT_TRUE(fallback->sink.summaryText.endsWith(
        stamp + u" · Dados do servidor principal: a réplica não respondeu"_s))
        << fallback->sink.summaryText.toStdString();
    EXPECT_EQ(workerReads(replica(300)), primaryPort());

    // No limit: the standby is the only source, and its absence is told.
    const auto only = runOn(replica(0));
    EXPECT_FALSE(only->result.ok);
    EXPECT_TRUE(only->result.error.startsWith(u"A réplica de leitura não está disponível. "_s))
        << only->result.error.toStdString();
    EXPECT_TRUE(only->result.error.contains(u"127.0.0.1:"_s + standbyPort()))
        << "names the standby: " << only->result.error.toStdString();
    // The message tells which server was tried, but must not carry the password from the
    // connection parameters.
    EXPECT_FALSE(only->result.error.contains(primary().password));
    EXPECT_TRUE(only->sink.bands.isEmpty());
    const QString worker = workerReads(replica(0));
    EXPECT_TRUE(worker.startsWith(u"erro: A réplica de leitura não está disponível: "_s))
        << worker.toStdString();
}

struct StandbyHostileCase
{
    // Becomes part of the test's name, where GoogleTest accepts only letters, digits and
    // underscores.
    const char *name;
    const char *sql;
};

// GoogleTest finds this by argument type and shows the case's name instead of the struct's raw
// bytes.
void PrintTo(const StandbyHostileCase &c, std::ostream *os)
{
    *os << c.name;
}

// A suite of its own: the inherited set-up and tear-down run again for it, giving it a fresh pair
// of servers and an empty table.
class ReportReplicaHostile : public ReportReplica,
                             public ::testing::WithParamInterface<StandbyHostileCase>
{
};

TEST_P(ReportReplicaHostile, IsRefusedOnTheStandbyAndChangesNothing)
{
    writeAndAwaitReplay(50, u"alvo"_s);
    // Folds the whole table into one ordered value, such as "50:alvo", so a single comparison
    // notices a changed, added or deleted row.
    const QString contents = u"SELECT string_agg(ID || ':' || NOME, ',' ORDER BY ID) FROM SALDO"_s;
    const QList<QStringList> before = select(primary(), contents);
    const QString sql = QString::fromUtf8(GetParam().sql);
    // Built through QJson so that the statement's quotes and other special characters are escaped
    // properly.
    const QByteArray definition =
        QJsonDocument(QJsonObject{
                          {u"title"_s, u"Hostil"_s},
                          {u"queries"_s, QJsonArray{QJsonObject{{u"name"_s, u"hostil"_s},
                                                                {u"sql"_s, sql}}}},
                          {u"columns"_s, QJsonArray{QJsonObject{{u"field"_s, u"ID"_s}}}}})
            .toJson();

    // With a limit of 0 there is no fallback, so the statement cannot end up on the primary, where
    // it could succeed.
    const auto run = runOn(replica(0), definition);
    EXPECT_FALSE(run->result.ok);
    EXPECT_TRUE(run->result.error.startsWith(u"O banco de dados recusou a consulta do relatório: "_s) ||
                run->result.error.startsWith(u"Erro ao executar a consulta do relatório: "_s))
        << run->result.error.toStdString();
    EXPECT_TRUE(run->sink.bands.isEmpty());
    EXPECT_EQ(select(primary(), contents), before);
    EXPECT_EQ(select(server_->standbyParams(), contents), before);
}

// The cases cover plain writes, several statements in one text, leaving the read-only transaction,
// and an anonymous block. A standby in recovery refuses them whatever the session's settings say.
// SELECT FOR UPDATE belongs here too, because locking rows means writing to them.
INSTANTIATE_TEST_SUITE_P(
    Statements, ReportReplicaHostile,
    ::testing::Values(
        StandbyHostileCase{"updateReturning", "UPDATE SALDO SET NOME = 'X' RETURNING ID"},
        StandbyHostileCase{"deleteAll", "DELETE FROM SALDO"},
        StandbyHostileCase{"createTableAs", "CREATE TABLE NOVA AS SELECT * FROM SALDO"},
        StandbyHostileCase{"setThenUpdate",
                           "SET default_transaction_read_only = off; UPDATE SALDO SET NOME = 'X'"},
        StandbyHostileCase{"commitThenWrite",
                           "SELECT 1 AS ID; COMMIT; BEGIN READ WRITE; DELETE FROM SALDO; COMMIT"},
        StandbyHostileCase{"doBlock", "DO $$BEGIN DELETE FROM SALDO; END$$"},
        StandbyHostileCase{"selectForUpdate", "SELECT ID FROM SALDO FOR UPDATE"}),
    [](const ::testing::TestParamInfo<StandbyHostileCase> &info) { return info.param.name; });

// The two methods of "Omv07230.rdmMovPed" served by a real omv-appserver process over a demo
// database, on SQLite and on PostgreSQL: fields, types and rows checked against the database,
// the by-reference argument written back, database errors and time-outs reaching the caller,
// /health following the database, and SIGTERM ending the server with 0.
#include "AppServerTestSupport.h"

#include "support/OwnPostgresServer.h"
#include "support/AppServerProcess.h"
#include "support/ServerRequirement.h"

#include <vcl/SqlConnectionSetup.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QJsonArray>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <thread>

using namespace Qt::StringLiterals;
using namespace appserver_test;

namespace {

struct FieldDeclaration
{
    QString name;
    QString type;
    int size;
};

void expectFields(const QJsonObject &envelope, const QList<FieldDeclaration> &expected)
{
    const QJsonArray fields = envelope.value(u"data"_s).toObject().value(u"fields"_s).toArray();
    ASSERT_EQ(fields.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        const QJsonObject field = fields.at(i).toObject();
        EXPECT_EQ(field.value(u"name"_s).toString(), expected[i].name) << "field " << i;
        EXPECT_EQ(field.value(u"type"_s).toString(), expected[i].type) << expected[i].name.toStdString();
        EXPECT_EQ(field.value(u"size"_s).toInt(), expected[i].size) << expected[i].name.toStdString();
    }
}

const QList<FieldDeclaration> paramFilialFields{{u"CDFILIAL"_s, u"string"_s, 4},
                                                {u"IDBLPRCOMEST"_s, u"string"_s, 1}};
const QList<FieldDeclaration> localEntregaFields{
    {u"IDMARCADO"_s, u"fixedchar"_s, 1},     {u"NRLOCALENTRCLIENTE"_s, u"float"_s, 0},
    {u"DSLOCALENTRCLIENTE"_s, u"string"_s, 30}, {u"CDCLIENTE"_s, u"string"_s, 21},
    {u"NRINSJURCLIE"_s, u"string"_s, 20},    {u"NMFANTCLIE"_s, u"string"_s, 100},
    {u"IDTPIJURCLIE"_s, u"string"_s, 1}};

// The delivery locations of one client as the server should give them, read by the test.
QList<QStringList> locationsOf(const DemoDatabase &db, const QString &client)
{
    QList<QStringList> rows = db.rows(
        u"SELECT L.NRLOCALENTRCLIENTE, L.DSLOCALENTRCLIENTE, L.CDCLIENTE, C.NRINSJURCLIE, "
        u"C.NMFANTCLIE, C.IDTPIJURCLIE FROM LOCALENTRCLIENTE L JOIN CLIENTE C "
        u"ON C.CDCLIENTE = L.CDCLIENTE WHERE L.CDCLIENTE = ? ORDER BY L.NRLOCALENTRCLIENTE"_s,
        {client});
    for (QStringList &row : rows)
        row.prepend(u"N"_s);
    return rows;
}

class ServedDemo : public ::testing::TestWithParam<Engine>
{
protected:
    void SetUp() override
    {
        db = std::make_unique<DemoDatabase>(GetParam());
        if (db->missingServer())
            OMV_SKIP_OR_FAIL(db->whyNot());
        ASSERT_TRUE(db->whyNot().isEmpty()) << db->whyNot().toStdString();
    }

    // The server over the demo database, with further settings; false (and a failure) when it
    // does not come up.
    bool startServer(const QList<std::pair<QString, QVariant>> &extra = {},
                     AppServerProcess::Wait wait = AppServerProcess::Wait::Healthy)
    {
        server = std::make_unique<AppServerProcess>(db->writeSettings(u"appserver.ini"_s, extra),
                                                    QStringList{u"--workers"_s, u"2"_s});
        const QString whyNot = server->start(wait);
        EXPECT_TRUE(whyNot.isEmpty()) << whyNot.toStdString();
        if (!whyNot.isEmpty())
            return false;
        client = clientFor(server->port());
        return true;
    }

    void TearDown() override
    {
        if (server && server->running()) {
            EXPECT_EQ(server->stop(), 0) << server->standardError().toStdString();
        }
    }

    std::unique_ptr<DemoDatabase> db;
    std::unique_ptr<AppServerProcess> server;
    std::unique_ptr<httplib::Client> client;
};

TEST_P(ServedDemo, GetParamFilialGivesTheBranchRowsOfParamFilial)
{
    ASSERT_TRUE(startServer());
    QStringList branches;
    for (const QStringList &row : db->rows(u"SELECT CDFILIAL FROM FILIAL ORDER BY CDFILIAL"_s))
        branches.append(row.at(0));
    branches.append(u"ZZZZ"_s); // no such branch
    int withoutParameters = 0;
    for (const QString &branch : branches) {
        SCOPED_TRACE(branch.toStdString());
        const Answer answer = callMethod(*client, u"GetParamFilial"_s, {branch});
        ASSERT_EQ(answer.status, 200) << answer.body;
        EXPECT_TRUE(answer.envelope.value(u"ok"_s).toBool());
        expectFields(answer.envelope, paramFilialFields);
        const QList<QStringList> expected = db->rows(
            u"SELECT CDFILIAL, IDBLPRCOMEST FROM PARAMFILIAL WHERE CDFILIAL = ?"_s, {branch});
        EXPECT_EQ(packetRows(answer.envelope), expected);
        EXPECT_EQ(answer.envelope.value(u"args"_s).toArray(), QJsonArray{branch});
        withoutParameters += expected.isEmpty() ? 1 : 0;
    }
    EXPECT_GE(withoutParameters, 2) << "the demo data has a branch without parameters";
}

TEST_P(ServedDemo, GetLocalDeEntregaGivesTheLocationsOfTheListedClientsInListOrder)
{
    ASSERT_TRUE(startServer());
    const QList<QStringList> clients =
        db->rows(u"SELECT CDCLIENTE FROM CLIENTE ORDER BY CDCLIENTE LIMIT 3"_s);
    ASSERT_EQ(clients.size(), 3);
    const QString a = clients[0][0], b = clients[1][0], c = clients[2][0];
    const QString injected = u"x' OR '1'='1"_s;
    // Out of order, a key twice, an empty piece and a key that only an unsafe statement would
    // match.
    const QString list = u","_s + c + u",,"_s + a + u","_s + c + u","_s + injected + u","_s + b + u","_s;

    const Answer answer = callMethod(*client, u"getLocalDeEntrega"_s, {list});
    ASSERT_EQ(answer.status, 200) << answer.body;
    expectFields(answer.envelope, localEntregaFields);
    const QList<QStringList> expected = locationsOf(*db, c) + locationsOf(*db, a) + locationsOf(*db, b);
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(packetRows(answer.envelope), expected);
    for (const QJsonValue &row : answer.envelope[u"data"_s][u"rows"_s].toArray())
        EXPECT_TRUE(row.toArray().at(1).isDouble()) << "NRLOCALENTRCLIENTE is a number";
    // The argument comes back in its canonical form: each key once, in the order given.
    EXPECT_EQ(answer.envelope.value(u"args"_s).toArray(),
              QJsonArray{QString(u","_s + c + u","_s + a + u","_s + injected + u","_s + b + u","_s)});
}

TEST_P(ServedDemo, GetLocalDeEntregaTakesTenThousandClientsInOneCall)
{
    ASSERT_TRUE(startServer());
    QStringList keys;
    for (const QStringList &row : db->rows(u"SELECT CDCLIENTE FROM CLIENTE ORDER BY CDCLIENTE"_s))
        keys.append(row.at(0));
    const int known = int(keys.size());
    while (keys.size() < 10'000)
        keys.append(u"NX%1"_s.arg(keys.size(), 8, 10, QChar(u'0')));
    const QString list = u","_s + keys.join(u',') + u","_s;

    const Answer answer = callMethod(*client, u"getLocalDeEntrega"_s, {list});
    ASSERT_EQ(answer.status, 200) << answer.body.substr(0, 500);
    const QList<QStringList> all = db->rows(u"SELECT COUNT(*) FROM LOCALENTRCLIENTE"_s);
    EXPECT_EQ(packetRows(answer.envelope).size(), all.at(0).at(0).toInt()) << known << " known clients";
    EXPECT_EQ(answer.envelope.value(u"args"_s).toArray(), QJsonArray{list});
}

// The next request arrives while a worker still runs the call before it (a list of ten thousand
// clients takes a while): it is read then, and answered after the first, on the same connection.
TEST_P(ServedDemo, ARequestThatArrivesWhileTheCallBeforeItRunsIsAnsweredAfterIt)
{
    ASSERT_TRUE(startServer());
    QStringList keys;
    for (const QStringList &row : db->rows(u"SELECT CDCLIENTE FROM CLIENTE ORDER BY CDCLIENTE"_s))
        keys.append(row.at(0));
    while (keys.size() < 10'000)
        keys.append(u"NX%1"_s.arg(keys.size(), 8, 10, QChar(u'0')));
    const std::string longBody = R"({"args":[",)" + QString(keys.join(u',') + u","_s).toStdString() + R"("]})";
    const auto request = [](const std::string &method, const std::string &body) {
        return "POST /rdm/Omv07230.rdmMovPed/" + method + " HTTP/1.1\r\nHost: 127.0.0.1\r\n"
               "Content-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
               "\r\n\r\n" + body;
    };
    const std::string shortBody = R"({"args":["0001"]})";
    const std::string second = request("GetParamFilial", shortBody);
    RawConnection connection(server->port());
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(connection.send(request("getLocalDeEntrega", longBody)));
        std::this_thread::sleep_for(std::chrono::milliseconds(2 * round));
        // The head first, the body a moment later: both arrive under the long call.
        ASSERT_TRUE(connection.send(second.substr(0, second.size() - shortBody.size())));
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_TRUE(connection.send(shortBody));
        std::string answers;
        for (int i = 0; i < 200 && answers.find("IDBLPRCOMEST") == std::string::npos; ++i)
            answers += connection.receive(std::chrono::seconds(10));
        const size_t first = answers.find("HTTP/1.1 200 ");
        const size_t next = answers.find("HTTP/1.1 200 ", first + 1);
        ASSERT_NE(next, std::string::npos) << answers.substr(0, 300);
        EXPECT_NE(answers.substr(first, next - first).find("NRLOCALENTRCLIENTE"), std::string::npos);
        EXPECT_NE(answers.find("IDBLPRCOMEST", next), std::string::npos) << answers.substr(next, 300);
    }
}

// Requests sent together in one write (pipelined) are all in the server's buffer before the first
// is answered: each is taken up once the one before it is out, not when the connection's timer
// ends (the keep-alive and request times here are far longer than the wait below).
TEST_P(ServedDemo, RequestsSentTogetherAreAnsweredInTurnWithoutWaitingForATimer)
{
    ASSERT_TRUE(startServer({{u"appserver/keepAliveSeconds"_s, 60}, {u"appserver/requestTimeoutMs"_s, 60000}}));
    const auto call = [](const std::string &method, const std::string &body) {
        return "POST /rdm/Omv07230.rdmMovPed/" + method + " HTTP/1.1\r\nHost: 127.0.0.1\r\n"
               "Content-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
               "\r\n\r\n" + body;
    };
    const std::string health = "GET /health HTTP/1.1\r\nHost: localhost\r\n\r\n";
    const std::vector<std::pair<std::string, std::string>> sent{
        {call("GetParamFilial", R"({"args":["0001"]})"), "IDBLPRCOMEST"},
        {call("getLocalDeEntrega", R"({"args":[",000001,"]})"), "NRLOCALENTRCLIENTE"},
        {health, R"({"ok":true})"},
        {call("GetParamFilial", R"({"args":["0002"]})"), R"("args":["0002"])"},
    };
    std::string together;
    for (int round = 0; round < 3; ++round) {
        for (const auto &[request, marker] : sent)
            together += request;
    }
    RawConnection connection(server->port());
    ASSERT_TRUE(connection.send(together));
    std::string answers;
    const auto answerCount = [&] {
        size_t count = 0;
        for (size_t at = answers.find("HTTP/1.1 200 "); at != std::string::npos;
             at = answers.find("HTTP/1.1 200 ", at + 1))
            ++count;
        return count;
    };
    const size_t expected = 3 * sent.size();
    for (int i = 0; i < 100 && answerCount() < expected; ++i) {
        const std::string more = connection.receive(std::chrono::seconds(10));
        if (more.empty())
            break;
        answers += more;
    }
    ASSERT_EQ(answerCount(), expected) << answers.substr(0, 400);
    size_t at = 0;
    for (size_t i = 0; i < expected; ++i) {
        const size_t start = answers.find("HTTP/1.1 200 ", at);
        const size_t end = answers.find("HTTP/1.1 200 ", start + 1);
        EXPECT_NE(answers.substr(start, end - start).find(sent[i % sent.size()].second), std::string::npos)
            << i << ": " << answers.substr(start, 300);
        at = start + 1;
    }
}

TEST_P(ServedDemo, GetLocalDeEntregaOfAnEmptyListHasTheFieldsAndNoRow)
{
    ASSERT_TRUE(startServer());
    for (const QString &list : {u""_s, u",,"_s}) {
        const Answer answer = callMethod(*client, u"getLocalDeEntrega"_s, {list});
        ASSERT_EQ(answer.status, 200) << answer.body;
        expectFields(answer.envelope, localEntregaFields);
        EXPECT_TRUE(packetRows(answer.envelope).isEmpty());
        EXPECT_EQ(answer.envelope.value(u"args"_s).toArray(), QJsonArray{u""_s});
    }
}

TEST_P(ServedDemo, ADatabaseErrorReachesTheCallerWithTheDriversMessage)
{
    // The tables go: every statement of the server now fails in the driver.
    ASSERT_TRUE(startServer());
    ASSERT_EQ(db->execute({u"DROP TABLE PARAMFILIAL"_s}), QString());
    const Answer answer = callMethod(*client, u"GetParamFilial"_s, {u"0001"_s});
    EXPECT_EQ(answer.status, 500) << answer.body;
    EXPECT_FALSE(answer.envelope.value(u"ok"_s).toBool(true));
    const QJsonObject error = answer.envelope.value(u"error"_s).toObject();
    EXPECT_EQ(error.value(u"code"_s).toString(), u"banco"_s);
    EXPECT_TRUE(error.value(u"message"_s).toString().contains(u"paramfilial"_s, Qt::CaseInsensitive))
        << answer.body;
    if (!db->params().password.isEmpty()) {
        EXPECT_FALSE(QString::fromStdString(answer.body).contains(db->params().password));
    }
    // The other method still works.
    EXPECT_EQ(callMethod(*client, u"getLocalDeEntrega"_s, {u",000001,"_s}).status, 200);
}

TEST_P(ServedDemo, HealthAnswersOnlyWhileTheDatabaseDoes)
{
    ASSERT_TRUE(startServer());
    EXPECT_EQ(get(*client, "/health").status, 200);
    ASSERT_EQ(db->remove(), QString());
    const Answer health = get(*client, "/health");
    EXPECT_EQ(health.status, 503) << health.body;
    EXPECT_EQ(health.envelope[u"error"_s][u"code"_s].toString(), u"banco_indisponivel"_s);
    const Answer call = callMethod(*client, u"GetParamFilial"_s, {u"0001"_s});
    EXPECT_GE(call.status, 500) << call.body;
    EXPECT_FALSE(call.envelope.value(u"ok"_s).toBool(true));
}

TEST_P(ServedDemo, AQueryPastTheTimeLimitEndsInTempoEsgotadoAndTheServerGoesOn)
{
    ASSERT_TRUE(startServer({{u"appserver/requestTimeoutMs"_s, 400}}));
    const QString connection = u"appserver-test-lock"_s;
    {
        QSqlDatabase lock = QSqlDatabase::addDatabase(db->params().driver, connection);
        applyConnectionParams(lock, db->params());
        ASSERT_TRUE(lock.open());
        QSqlQuery statement(lock);
        if (GetParam() == Engine::Sqlite) {
            ASSERT_TRUE(statement.exec(u"BEGIN EXCLUSIVE"_s));
        } else {
            ASSERT_TRUE(statement.exec(u"BEGIN"_s));
            ASSERT_TRUE(statement.exec(u"LOCK TABLE PARAMFILIAL IN ACCESS EXCLUSIVE MODE"_s));
        }
        const Answer blocked = callMethod(*client, u"GetParamFilial"_s, {u"0001"_s});
        EXPECT_EQ(blocked.status, 504) << blocked.body;
        EXPECT_EQ(blocked.envelope[u"error"_s][u"code"_s].toString(), u"tempo_esgotado"_s);
        EXPECT_TRUE(blocked.envelope[u"error"_s][u"message"_s].toString().contains(u"400 ms"_s));
        statement.exec(u"ROLLBACK"_s);
        lock.close();
    }
    QSqlDatabase::removeDatabase(connection);
    const Answer after = callMethod(*client, u"GetParamFilial"_s, {u"0001"_s});
    EXPECT_EQ(after.status, 200) << after.body;
}

TEST_P(ServedDemo, SigtermFinishesTheRequestInFlightAndExitsWithZero)
{
    ASSERT_TRUE(startServer());
    RawConnection connection(server->port());
    const std::string body = R"({"args":["0001"]})";
    const std::string head = "POST /rdm/Omv07230.rdmMovPed/GetParamFilial HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                             "Content-Type: application/json\r\n"
                             "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
    // A first call shows a connection thread serves this connection; the second is half sent
    // when the signal comes.
    ASSERT_TRUE(connection.send(head + body));
    ASSERT_NE(connection.receive(std::chrono::seconds(10)).find(" 200 "), std::string::npos);
    // A kept-alive connection that has just been answered waits idle meanwhile.
    RawConnection idle(server->port());
    ASSERT_TRUE(idle.send(head + body));
    ASSERT_NE(idle.receive(std::chrono::seconds(10)).find(" 200 "), std::string::npos);
    ASSERT_TRUE(connection.send(head + body.substr(0, 5)));
    ASSERT_EQ(::kill(pid_t(server->processId()), SIGTERM), 0);
    ASSERT_TRUE(connection.send(body.substr(5)));
    const std::string answer = connection.receive(std::chrono::seconds(10));
    EXPECT_NE(answer.find("HTTP/1.1 200 "), std::string::npos) << answer;
    EXPECT_NE(answer.find("\"IDBLPRCOMEST\""), std::string::npos) << answer;
    // The client is told not to send more on it, and the idle one is closed, not left to a reset.
    EXPECT_NE(answer.find("\r\nConnection: close\r\n"), std::string::npos) << answer;
    EXPECT_TRUE(idle.closedByServer(std::chrono::seconds(10)));
    EXPECT_EQ(server->stop(), 0) << server->standardError().toStdString();
}

// Under load: clients that go on sending on their kept-alive connection as long as the answers
// do not say "Connection: close". None of what they send after the signal is lost to a reset.
TEST_P(ServedDemo, SigtermUnderLoadLosesNoRequestOnKeptAliveConnections)
{
    ASSERT_TRUE(startServer());
    const std::string body = R"({"args":["0001"]})";
    const std::string request = "POST /rdm/Omv07230.rdmMovPed/GetParamFilial HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                "Content-Type: application/json\r\nContent-Length: " +
                                std::to_string(body.size()) + "\r\n\r\n" + body;
    std::atomic<int> answered{0};
    std::atomic<int> lost{0};
    std::atomic<int> toldToClose{0};
    std::vector<std::thread> clients;
    for (int t = 0; t < 8; ++t) {
        clients.emplace_back([&] {
            RawConnection connection(server->port());
            for (int i = 0; i < 100000; ++i) {
                if (!connection.send(request)) {
                    ++lost;
                    return;
                }
                const std::string answer = connection.receive(std::chrono::seconds(10));
                if (answer.find("HTTP/1.1 200 ") != 0) {
                    ++lost;
                    return;
                }
                ++answered;
                if (answer.find("\r\nConnection: close\r\n") != std::string::npos) {
                    ++toldToClose;
                    return;
                }
            }
        });
    }
    // Under load, but bounded: a client that lost its connection ends, and the wait with it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (answered < 400 && lost == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const int beforeSigterm = answered;
    const int killed = ::kill(pid_t(server->processId()), SIGTERM);
    for (std::thread &client : clients)
        client.join();
    ASSERT_EQ(killed, 0);
    EXPECT_GE(beforeSigterm, 400) << "the load was running when SIGTERM came";
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(toldToClose, 8);
    EXPECT_EQ(server->stop(), 0) << server->standardError().right(2000).toStdString();
}

// Connections the kernel completed before the signal wait in the listen queue, not yet taken
// by the server. The server is held still (SIGSTOP) while a burst of clients connects and sends,
// so that most of them are in that queue when SIGTERM comes: each must be answered, none reset.
TEST_P(ServedDemo, SigtermAnswersTheConnectionsWaitingInTheListenQueue)
{
    constexpr int burst = 300;
    ASSERT_TRUE(startServer({{u"appserver/connections"_s, 1024}, {u"appserver/connectionsPerAddress"_s, 1024}}));
    const std::string body = R"({"args":["0001"]})";
    const std::string request = "POST /rdm/Omv07230.rdmMovPed/GetParamFilial HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                "Content-Type: application/json\r\nContent-Length: " +
                                std::to_string(body.size()) + "\r\n\r\n" + body;
    const pid_t pid = pid_t(server->processId());
    ASSERT_EQ(::kill(pid, SIGSTOP), 0);
    std::vector<std::unique_ptr<RawConnection>> connections;
    for (int i = 0; i < burst; ++i) {
        connections.push_back(std::make_unique<RawConnection>(server->port()));
        ASSERT_TRUE(connections.back()->connected()) << "connect " << i;
        ASSERT_TRUE(connections.back()->send(request)) << "send " << i;
    }
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    ASSERT_EQ(::kill(pid, SIGCONT), 0);
    // Those the server took before the signal reached it may be answered as kept alive; all
    // must be answered.
    int answered = 0;
    std::string firstLost;
    for (auto &connection : connections) {
        const std::string answer = connection->receive(std::chrono::seconds(10));
        if (answer.find("HTTP/1.1 200 ") == 0 && answer.find("\"IDBLPRCOMEST\"") != std::string::npos) {
            ++answered;
        } else if (firstLost.empty()) {
            firstLost = answer.empty() ? std::string("(no answer: reset or closed)") : answer;
        }
    }
    EXPECT_EQ(answered, burst) << firstLost;
    EXPECT_EQ(server->stop(), 0) << server->standardError().right(2000).toStdString();
}

// A PostgreSQL restarted under the server ends every worker's session; each worker opens a new
// one and runs the call again, so no caller sees it.
TEST_P(ServedDemo, APostgresRestartIsNotSeenByTheCallers)
{
    if (GetParam() != Engine::Postgres)
        GTEST_SKIP() << "PostgreSQL only";
    // A server of the test's own: restarting the run's shared one would cut the sessions of the
    // tests running beside this one.
    OwnPostgresServer own;
    OMV_REQUIRE_OWN_POSTGRES(own);
    db = std::make_unique<DemoDatabase>(own.params(), own.passwordFile());
    ASSERT_TRUE(db->whyNot().isEmpty()) << db->whyNot().toStdString();
    ASSERT_TRUE(startServer());
    for (int i = 0; i < 8; ++i)
        ASSERT_EQ(callMethod(*client, u"GetParamFilial"_s, {u"0001"_s}).status, 200);
    ASSERT_TRUE(own.restart());
    QList<int> statuses;
    for (int i = 0; i < 8; ++i)
        statuses.append(callMethod(*client, i % 2 ? u"GetParamFilial"_s : u"getLocalDeEntrega"_s,
                                   {i % 2 ? u"0001"_s : u",000001,"_s})
                            .status);
    EXPECT_EQ(statuses, QList<int>(8, 200));
    EXPECT_EQ(get(*client, "/health").status, 200);
    // Whatever the driver said about the lost sessions is one line in the log.
    for (const QString &line : server->standardError().split(u'\n', Qt::SkipEmptyParts)) {
        if (line.startsWith(u"omv-appserver"_s) || line.startsWith(u"aviso: "_s))
            continue;
        EXPECT_TRUE(QRegularExpression(u"^(\\S+) \\d{3} \\d+\\.\\d\\d ms$"_s).match(line).hasMatch())
            << line.toStdString();
    }
    // The server and the database go before the PostgreSQL they use.
    server.reset();
    db.reset();
}

// A database file that is no database, or one without the module's tables: the calls cannot
// work, and /health says so, so that a load balancer stops sending calls here.
class ReplacedDatabase : public ::testing::TestWithParam<std::pair<const char *, QByteArray>>
{
};

TEST_P(ReplacedDatabase, MakesHealthAnswer503)
{
    DemoDatabase db(Engine::Sqlite);
    ASSERT_TRUE(db.whyNot().isEmpty()) << db.whyNot().toStdString();
    AppServerProcess server(db.writeSettings(u"appserver.ini"_s), {u"--workers"_s, u"2"_s});
    ASSERT_EQ(server.start(), QString());
    const auto client = clientFor(server.port());
    ASSERT_EQ(get(*client, "/health").status, 200);
    // Replaced as a deployment would: a new file renamed over the old one.
    const QString path = db.params().databaseName;
    QFile replacement(path + u".new"_s);
    ASSERT_TRUE(replacement.open(QIODevice::WriteOnly));
    replacement.write(GetParam().second);
    replacement.close();
    ASSERT_EQ(::rename(QFile::encodeName(replacement.fileName()).constData(),
                       QFile::encodeName(path).constData()),
              0);
    const Answer health = get(*client, "/health");
    EXPECT_EQ(health.status, 503) << health.body;
    EXPECT_EQ(health.envelope[u"error"_s][u"code"_s].toString(), u"banco_indisponivel"_s);
    EXPECT_EQ(server.stop(), 0);
}

QByteArray emptySqliteDatabase()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(u"empty.db"_s);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"empty-db"_s);
        db.setDatabaseName(file);
        db.open();
        QSqlQuery(db).exec(u"CREATE TABLE OUTRA (X INTEGER)"_s);
        db.close();
    }
    QSqlDatabase::removeDatabase(u"empty-db"_s);
    QFile read(file);
    read.open(QIODevice::ReadOnly);
    return read.readAll();
}

INSTANTIATE_TEST_SUITE_P(
    Replacements, ReplacedDatabase,
    ::testing::Values(std::pair<const char *, QByteArray>{"RandomBytes", QByteArray(64 * 1024, '\x5a')},
                      std::pair<const char *, QByteArray>{"DatabaseWithoutTheTables", emptySqliteDatabase()}),
    [](const auto &info) { return std::string(info.param.first); });

INSTANTIATE_TEST_SUITE_P(Engines, ServedDemo, ::testing::Values(Engine::Sqlite, Engine::Postgres),
                         [](const auto &info) { return engineName(info.param); });

} // namespace

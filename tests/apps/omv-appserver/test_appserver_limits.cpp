// What keeps a real omv-appserver serving when some clients misbehave: bodies announced with
// "Expect: 100-continue" and never sent, more calls than workers, silent and half-sent
// connections filling the connection limit; and the names and token it accepts.
#include "AppServerTestSupport.h"

#include "support/AppServerProcess.h"
#include "support/TempFiles.h"

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <thread>

using namespace Qt::StringLiterals;
using namespace appserver_test;

namespace {

const std::string callPath = "/rdm/Omv07230.rdmMovPed/GetParamFilial";
const std::string callBody = R"({"args":["0001"]})";

std::string call(const std::string &host = "127.0.0.1", const std::string &extraHeaders = {},
                 const std::string &path = callPath, const std::string &body = callBody)
{
    return "POST " + path + " HTTP/1.1\r\nHost: " + host + "\r\nContent-Type: application/json\r\n" +
           extraHeaders + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// A server over the SQLite demo database with the given [appserver] settings and workers.
class LimitedServer : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { db = new DemoDatabase(Engine::Sqlite); }
    static void TearDownTestSuite()
    {
        delete db;
        db = nullptr;
    }

    void start(const QList<std::pair<QString, QVariant>> &settings, int workers = 2,
               QStringList extraArguments = {})
    {
        ASSERT_TRUE(db->whyNot().isEmpty()) << db->whyNot().toStdString();
        server = std::make_unique<AppServerProcess>(db->writeSettings(u"limits.ini"_s, settings),
                                                    QStringList{u"--workers"_s, QString::number(workers)} +
                                                        extraArguments);
        const QString whyNot = server->start(AppServerProcess::Wait::Listening);
        ASSERT_TRUE(whyNot.isEmpty()) << whyNot.toStdString();
    }

    void TearDown() override
    {
        if (server && server->running()) {
            EXPECT_EQ(server->stop(), 0) << server->standardError().right(2000).toStdString();
        }
    }

    static DemoDatabase *db;
    std::unique_ptr<AppServerProcess> server;
};

DemoDatabase *LimitedServer::db = nullptr;

TEST_F(LimitedServer, BodiesAnnouncedWithExpectAndNeverSentHoldNoWorker)
{
    start({{u"appserver/readTimeoutMs"_s, 20000}}, 2);
    std::vector<std::unique_ptr<RawConnection>> waiting;
    for (int i = 0; i < 15; ++i) {
        waiting.push_back(std::make_unique<RawConnection>(server->port()));
        ASSERT_TRUE(waiting.back()->send(
            "POST " + callPath + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
            "Expect: 100-continue\r\nContent-Length: 17\r\n\r\n"));
    }
    // Each is told to send its body, none holding one of the two workers...
    for (const auto &connection : waiting)
        EXPECT_EQ(connection->receive(std::chrono::seconds(3)), "HTTP/1.1 100 Continue\r\n\r\n");
    // ...so another client is served meanwhile.
    const auto client = clientFor(server->port());
    client->set_read_timeout(std::chrono::seconds(5));
    const Answer served = callMethod(*client, u"GetParamFilial"_s, {u"0001"_s});
    EXPECT_EQ(served.status, 200) << served.body << served.transportError;
    // The bodies that come at last are served too.
    for (const auto &connection : waiting) {
        ASSERT_TRUE(connection->send(callBody));
        const std::string answer = connection->receive(std::chrono::seconds(10));
        EXPECT_EQ(answer.rfind("HTTP/1.1 200 ", 0), 0u) << answer;
    }
}

TEST_F(LimitedServer, ACallThatGetsNoWorkerWithinTheRequestTimeGets504)
{
    start({{u"appserver/requestTimeoutMs"_s, 10}}, 1);
    std::string list = ",";
    for (int i = 1; i <= 10000; ++i)
        list += QString::number(i).rightJustified(6, u'0').toStdString() + ",";
    const std::string bytes = call("127.0.0.1", "Connection: close\r\n",
                                   "/rdm/Omv07230.rdmMovPed/getLocalDeEntrega",
                                   R"({"args":[")" + list + R"("]})");
    std::vector<RawExchange> exchanges(60);
    std::vector<std::thread> clients;
    for (RawExchange &exchange : exchanges)
        clients.emplace_back([&] { exchange = rawExchange(server->port(), bytes); });
    for (std::thread &client : clients)
        client.join();
    int timedOut = 0;
    for (const RawExchange &exchange : exchanges) {
        // Answered, either way: never silence.
        ASSERT_TRUE(exchange.status() == 200 || exchange.status() == 504) << exchange.answer.substr(0, 300);
        if (exchange.status() == 504) {
            ++timedOut;
            EXPECT_NE(exchange.answer.find("tempo_esgotado"), std::string::npos) << exchange.answer;
            EXPECT_NE(exchange.answer.find("trabalhador livre"), std::string::npos) << exchange.answer;
        }
    }
    EXPECT_GT(timedOut, 0);
}

TEST_F(LimitedServer, SilentConnectionsOfOneAddressAreBoundedAndIdleOnesMakeRoom)
{
    start({{u"appserver/connections"_s, 40},
           {u"appserver/connectionsPerAddress"_s, 10},
           {u"appserver/readTimeoutMs"_s, 20000},
           {u"appserver/keepAliveSeconds"_s, 60}});
    std::vector<std::unique_ptr<RawConnection>> silent;
    for (int i = 0; i < 10; ++i) {
        silent.push_back(std::make_unique<RawConnection>(server->port(), "127.0.0.2"));
        ASSERT_TRUE(silent.back()->connected());
    }
    // One more from that address is refused out loud.
    RawConnection eleventh(server->port(), "127.0.0.2");
    const std::string refused = eleventh.receive(std::chrono::seconds(5));
    EXPECT_EQ(refused.rfind("HTTP/1.1 503 ", 0), 0u) << refused;
    EXPECT_NE(refused.find("\r\nRetry-After: "), std::string::npos) << refused;
    EXPECT_NE(refused.find("servidor_ocupado"), std::string::npos) << refused;

    // Silent connections from other addresses fill the server up...
    for (const char *source : {"127.0.0.3", "127.0.0.4", "127.0.0.5"}) {
        for (int i = 0; i < 10; ++i)
            silent.push_back(std::make_unique<RawConnection>(server->port(), source));
    }
    // ...and a real client is still served: the oldest idle ones give way.
    for (int i = 0; i < 5; ++i) {
        const RawExchange exchange = rawExchange(server->port(), call());
        EXPECT_EQ(exchange.status(), 200) << exchange.answer;
    }
}

// Connections that were served a call and then went quiet are idle as well: near the limit the
// oldest of them gives way to a new client; the keep-alive time runs from the answer.
TEST_F(LimitedServer, ConnectionsIdleAfterACallMakeRoomOldestFirstAndEndAfterTheKeepAliveTime)
{
    start({{u"appserver/connections"_s, 16},
           {u"appserver/connectionsPerAddress"_s, 16},
           {u"appserver/keepAliveSeconds"_s, 60}});
    std::vector<std::unique_ptr<RawConnection>> served;
    for (int i = 0; i < 15; ++i) {
        served.push_back(std::make_unique<RawConnection>(server->port(), "127.0.0.2"));
        ASSERT_TRUE(served.back()->send(call()));
        ASSERT_NE(served.back()->receive(std::chrono::seconds(10)).find("IDBLPRCOMEST"), std::string::npos);
    }
    const RawExchange exchange = rawExchange(server->port(), call());
    EXPECT_EQ(exchange.status(), 200) << exchange.answer;
    EXPECT_TRUE(served.front()->closedByServer(std::chrono::seconds(5)));
    for (size_t i = 1; i < served.size(); ++i) {
        ASSERT_TRUE(served[i]->send(call()));
        EXPECT_NE(served[i]->receive(std::chrono::seconds(10)).find("IDBLPRCOMEST"), std::string::npos) << i;
    }

    // A shorter keep-alive than the request time: it, not the request time, ends a served connection.
    EXPECT_EQ(server->stop(), 0);
    start({{u"appserver/keepAliveSeconds"_s, 1}, {u"appserver/requestTimeoutMs"_s, 60000}});
    RawConnection quiet(server->port());
    ASSERT_TRUE(quiet.send(call()));
    ASSERT_NE(quiet.receive(std::chrono::seconds(10)).find("IDBLPRCOMEST"), std::string::npos);
    EXPECT_TRUE(quiet.closedByServer(std::chrono::seconds(20)));
}

// A client that sends its requests and then says it sends no more (shutdown for writing) gets
// every answer and then the end of the connection, not a wait for the keep-alive time.
struct EndedInput
{
    const char *name;
    std::string answeredFirst; // sent and answered before the rest, on the same connection
    std::string rest;          // sent, then the client's input ends
    std::vector<int> statuses; // of the answers to the rest, in order
};

void PrintTo(const EndedInput &input, std::ostream *os)
{
    *os << input.name;
}

class InputEndedAfterRequests : public LimitedServer, public ::testing::WithParamInterface<EndedInput>
{
};

TEST_P(InputEndedAfterRequests, GetsEveryAnswerThenTheConnectionEnds)
{
    const EndedInput &input = GetParam();
    start({{u"appserver/keepAliveSeconds"_s, 120}});
    RawConnection connection(server->port());
    if (!input.answeredFirst.empty()) {
        ASSERT_TRUE(connection.send(input.answeredFirst));
        ASSERT_NE(connection.receive(std::chrono::seconds(10)).find("HTTP/1.1 200 "), std::string::npos);
    }
    ASSERT_TRUE(connection.send(input.rest));
    connection.endInput();
    std::string answers;
    EXPECT_TRUE(connection.closedByServer(std::chrono::seconds(30), &answers)) << answers;
    std::vector<int> statuses;
    for (size_t at = answers.find("HTTP/1.1 "); at != std::string::npos; at = answers.find("HTTP/1.1 ", at + 1))
        statuses.push_back(std::atoi(answers.substr(at + 9, 3).c_str()));
    EXPECT_EQ(statuses, input.statuses) << answers;
}

const std::string health = "GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, InputEndedAfterRequests,
    ::testing::Values(
        EndedInput{"OneRequest", "", health, {200}},
        EndedInput{"TwoRequestsInOneWrite", "", call() + health, {200, 200}},
        EndedInput{"ThreeRequestsInOneWrite", "", health + call() + health, {200, 200, 200}},
        EndedInput{"ARequestOnAConnectionAlreadyServed", call(), health, {200}},
        EndedInput{"ARequestAndTheHeadOfAnother", "", call() + "GET /health HTTP/1.1\r\nHo",
                   {200, 400}}),
    [](const ::testing::TestParamInfo<EndedInput> &info) { return std::string(info.param.name); });

TEST_F(LimitedServer, WhenNoConnectionCanBeFreedANewOneGets503WithRetryAfter)
{
    start({{u"appserver/connections"_s, 20},
           {u"appserver/connectionsPerAddress"_s, 10},
           {u"appserver/readTimeoutMs"_s, 20000}});
    // Half-sent requests: busy, so none of them is closed to make room. Until the server has read
    // their first bytes they are new connections, which the oldest-idle rule may close: on a
    // loaded machine it may not have read them all by the time the call comes, so a round in
    // which the server closed one of them to serve the call is tried again.
    RawExchange refused;
    bool freedOne = true;
    for (int round = 0; round < 5 && freedOne; ++round) {
        std::vector<std::unique_ptr<RawConnection>> busy;
        for (const char *source : {"127.0.0.2", "127.0.0.3"}) {
            for (int i = 0; i < 10; ++i) {
                busy.push_back(std::make_unique<RawConnection>(server->port(), source));
                ASSERT_TRUE(busy.back()->send("POST " + callPath + " HTTP/1.1\r\nHost: 127.0.0.1\r\n"));
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(300 * (round + 1)));
        refused = rawExchange(server->port(), call(), std::chrono::seconds(5));
        freedOne = false;
        if (refused.status() != 503) {
            for (const auto &connection : busy)
                freedOne = freedOne || connection->closedByServer(std::chrono::milliseconds(300));
        }
    }
    EXPECT_EQ(refused.status(), 503) << refused.answer;
    EXPECT_NE(refused.answer.find("\r\nRetry-After: 1\r\n"), std::string::npos) << refused.answer;
    // Once they have gone, calls are served again.
    for (int i = 0; i < 50; ++i) {
        const RawExchange exchange = rawExchange(server->port(), call());
        if (exchange.status() == 200)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ADD_FAILURE() << "no call was served after the busy connections closed";
}

struct NamedRequest
{
    const char *name;
    std::string host;
    std::string extraHeaders;
    int status;
};

void PrintTo(const NamedRequest &c, std::ostream *os)
{
    *os << c.name;
}

class ConfiguredNames : public LimitedServer, public ::testing::WithParamInterface<NamedRequest>
{
};

TEST_P(ConfiguredNames, DecideWhichHostsAndOriginsAreServed)
{
    start({{u"appserver/hosts"_s, u"omv.intranet, [fd00::1]"_s},
           {u"appserver/origins"_s, u"http://omv.intranet:8080"_s}});
    const RawExchange exchange =
        rawExchange(server->port(), call(GetParam().host, GetParam().extraHeaders));
    EXPECT_EQ(exchange.status(), GetParam().status) << exchange.answer;
}

INSTANTIATE_TEST_SUITE_P(
    Names, ConfiguredNames,
    ::testing::Values(NamedRequest{"ListedHost", "omv.intranet:8211", "", 200},
                      NamedRequest{"ListedHostInCapitals", "OMV.Intranet", "", 200},
                      NamedRequest{"ListedIpv6Host", "[fd00::1]:8211", "", 200},
                      NamedRequest{"LoopbackStillServed", "localhost:8211", "", 200},
                      NamedRequest{"UnlistedHost", "outro.intranet", "", 400},
                      NamedRequest{"ListedOrigin", "omv.intranet", "Origin: http://omv.intranet:8080\r\n", 200},
                      NamedRequest{"UnlistedOrigin", "omv.intranet", "Origin: http://omv.intranet\r\n", 403},
                      NamedRequest{"NullOrigin", "127.0.0.1", "Origin: null\r\n", 403}),
    [](const ::testing::TestParamInfo<NamedRequest> &info) { return std::string(info.param.name); });

TEST_F(LimitedServer, TheTokenIsReadWithoutSurroundingBlanksAndTheSchemeInAnyCase)
{
    TempFiles files;
    const QString tokenFile = files.write(u"token"_s, "t0k3n-de-teste \n");
    QFile::setPermissions(tokenFile, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    start({}, 2, {u"--token-file"_s, tokenFile});
    for (const std::string authorization :
         {"Bearer t0k3n-de-teste", "bearer t0k3n-de-teste", "BEARER   t0k3n-de-teste"}) {
        const RawExchange exchange =
            rawExchange(server->port(), call("127.0.0.1", "Authorization: " + authorization + "\r\n"));
        EXPECT_EQ(exchange.status(), 200) << authorization << "\n" << exchange.answer;
    }
    for (const std::string authorization : {"Bearert0k3n-de-teste", "Basic t0k3n-de-teste", "Bearer t0k3n-de-test"}) {
        const RawExchange exchange =
            rawExchange(server->port(), call("127.0.0.1", "Authorization: " + authorization + "\r\n"));
        EXPECT_EQ(exchange.status(), 401) << authorization << "\n" << exchange.answer;
    }
}

TEST_F(LimitedServer, NoHttpAtAllIsRefusedAtOnceAndTimeOutsLogTheRequestsOwnTime)
{
    start({{u"appserver/readTimeoutMs"_s, 20000}});
    // Well within the read time-out: refused for what they are, not for taking long.
    const std::string tlsHello("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03", 11);
    for (const std::string &bytes : {tlsHello, std::string("SSH-2.0-OpenSSH_9.6\r\n")}) {
        const RawExchange exchange = rawExchange(server->port(), bytes, std::chrono::seconds(5));
        EXPECT_EQ(exchange.status(), 400) << exchange.answer;
    }
    server->stop();

    start({{u"appserver/readTimeoutMs"_s, 300}});
    const RawExchange cut = rawExchange(server->port(),
                                        "POST " + callPath + " HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                        "Content-Type: application/json\r\nContent-Length: 40\r\n\r\n{");
    ASSERT_EQ(cut.status(), 408) << cut.answer;
    const QRegularExpressionMatch line =
        QRegularExpression(u"GetParamFilial 408 (\\d+)\\.\\d\\d ms"_s).match(server->standardError());
    ASSERT_TRUE(line.hasMatch()) << server->standardError().toStdString();
    // From the request's first byte: the read time-out and a little, not the machine's uptime.
    EXPECT_GE(line.captured(1).toInt(), 300);
    EXPECT_LT(line.captured(1).toInt(), 60000);
}

} // namespace

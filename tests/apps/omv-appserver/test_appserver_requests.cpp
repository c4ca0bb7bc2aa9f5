// Bad requests to a real omv-appserver, each answered with an error envelope and a fitting HTTP
// status while the server goes on serving; the token rule; slow and half-sent requests that do
// not hold up anyone else.
#include "AppServerTestSupport.h"

#include "support/AppServerProcess.h"
#include "support/TempFiles.h"

#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace appserver_test;

namespace {

constexpr int maxBodyBytes = 4096;
constexpr int readTimeoutMs = 300;

// One server over the SQLite demo database for the tests of this file, with small limits:
// started by the first test that needs it, stopped (SIGTERM, exit 0) at the end.
class SqliteServer : public ::testing::Environment
{
public:
    void TearDown() override
    {
        if (server) {
            EXPECT_EQ(server->stop(), 0);
        }
        server.reset();
        db.reset();
    }

    void start()
    {
        if (server)
            return;
        db = std::make_unique<DemoDatabase>(Engine::Sqlite);
        ASSERT_TRUE(db->whyNot().isEmpty()) << db->whyNot().toStdString();
        server = std::make_unique<AppServerProcess>(
            db->writeSettings(u"limits.ini"_s, {{u"appserver/maxBodyBytes"_s, maxBodyBytes},
                                                {u"appserver/readTimeoutMs"_s, readTimeoutMs}}),
            QStringList{u"--workers"_s, u"2"_s});
        const QString whyNot = server->start();
        ASSERT_TRUE(whyNot.isEmpty()) << whyNot.toStdString();
    }

    std::unique_ptr<DemoDatabase> db;
    std::unique_ptr<AppServerProcess> server;
};

SqliteServer *const shared =
    static_cast<SqliteServer *>(::testing::AddGlobalTestEnvironment(new SqliteServer));

int port()
{
    shared->start();
    return shared->server ? shared->server->port() : 0;
}

const std::string jsonType = "Content-Type: application/json\r\n";

std::string request(const std::string &method, const std::string &path, const std::string &body,
                    const std::string &extraHeaders = {})
{
    return method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + jsonType + extraHeaders +
           "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

const std::string callPath = "/rdm/Omv07230.rdmMovPed/GetParamFilial";
const std::string callBody = R"({"args":["0001"]})";

struct BadRequest
{
    const char *name;
    std::string bytes;
    int status;
    const char *code;
    const char *message; // a part of the message that names what was wrong
};

void PrintTo(const BadRequest &c, std::ostream *os)
{
    *os << c.name;
}

class BadRequests : public ::testing::TestWithParam<BadRequest>
{
};

TEST_P(BadRequests, GetAnErrorEnvelopeAndTheServerGoesOn)
{
    const BadRequest &bad = GetParam();
    const RawExchange exchange = rawExchange(port(), bad.bytes);
    ASSERT_EQ(exchange.status(), bad.status) << exchange.answer;
    const size_t bodyStart = exchange.answer.find("\r\n\r\n");
    ASSERT_NE(bodyStart, std::string::npos);
    const QJsonObject envelope =
        QJsonDocument::fromJson(QByteArray::fromStdString(exchange.answer.substr(bodyStart + 4))).object();
    EXPECT_FALSE(envelope.value(u"ok"_s).toBool(true)) << exchange.answer;
    EXPECT_FALSE(envelope.contains(u"data"_s));
    EXPECT_EQ(envelope[u"error"_s][u"code"_s].toString(), QString::fromUtf8(bad.code)) << exchange.answer;
    EXPECT_TRUE(envelope[u"error"_s][u"message"_s].toString().contains(QString::fromUtf8(bad.message)))
        << exchange.answer;

    const auto client = clientFor(port());
    EXPECT_EQ(callMethod(*client, u"GetParamFilial"_s, {u"0001"_s}).status, 200);
}

const std::string tooLarge(maxBodyBytes + 1, ' ');

INSTANTIATE_TEST_SUITE_P(
    Kinds, BadRequests,
    ::testing::Values(
        BadRequest{"UnknownModule", request("POST", "/rdm/Omv07230.rdmOutro/GetParamFilial", R"({"args":["0001"]})"),
                   404, "modulo_desconhecido", "Omv07230.rdmOutro"},
        BadRequest{"MethodInTheWrongCase", request("POST", "/rdm/Omv07230.rdmMovPed/getParamFilial", R"({"args":["0001"]})"),
                   404, "metodo_desconhecido", "getParamFilial"},
        BadRequest{"NoMethod", request("POST", "/rdm/Omv07230.rdmMovPed", R"({"args":[]})"),
                   404, "caminho_desconhecido", "Omv07230.rdmMovPed"},
        BadRequest{"NoModule", request("POST", "/rdm/", R"({"args":[]})"), 404, "caminho_desconhecido",
                   "/rdm/"},
        BadRequest{"PercentEncodedPath", request("POST", "/rdm/Omv07230.rdmMovPed/Get%50aramFilial", R"({"args":["0001"]})"),
                   404, "metodo_desconhecido", "Get%50aramFilial"},
        BadRequest{"NulInAClientKey", request("POST", "/rdm/Omv07230.rdmMovPed/getLocalDeEntrega", R"({"args":[",000001\u0000x,"]})"),
                   400, "argumentos", "caractere de controle"},
        BadRequest{"ControlInABranchCode", request("POST", callPath, R"({"args":["0001\t"]})"),
                   400, "argumentos", "caractere de controle"},
        BadRequest{"TextPlainCall", "POST " + callPath + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/plain\r\n"
                   "Content-Length: 17\r\n\r\n{\"args\":[\"0001\"]}", 415, "tipo_de_conteudo", "application/json"},
        BadRequest{"NoContentType", "POST " + callPath + " HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                   "Content-Length: 17\r\n\r\n{\"args\":[\"0001\"]}", 415, "tipo_de_conteudo", "application/json"},
        BadRequest{"ForeignHost", "POST " + callPath + " HTTP/1.1\r\nHost: attacker.example\r\n" + jsonType +
                   "Content-Length: 17\r\n\r\n{\"args\":[\"0001\"]}", 400, "host_invalido", "attacker.example"},
        BadRequest{"WebPageOrigin", request("POST", callPath, R"({"args":["0001"]})", "Origin: http://attacker.example\r\n"),
                   403, "origem_recusada", "origem"},
        BadRequest{"NoHostOnHttp11", "GET /health HTTP/1.1\r\n\r\n", 400, "host_invalido", "Host"},
        BadRequest{"EmptyHost", "GET /health HTTP/1.1\r\nHost:\r\n\r\n", 400, "host_invalido", "vazio"},
        BadRequest{"TwoHosts", "GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\nHost: localhost\r\n\r\n", 400,
                   "host_invalido", "mais de um"},
        BadRequest{"MalformedHost", "GET /health HTTP/1.1\r\nHost: 127.0.0.1:80:80\r\n\r\n", 400,
                   "host_invalido", "válido"},
        BadRequest{"HostWithAnEmptyPort", "GET /health HTTP/1.1\r\nHost: 127.0.0.1:\r\n\r\n", 400,
                   "host_invalido", "válido"},
        BadRequest{"HostWithASixDigitPort", "GET /health HTTP/1.1\r\nHost: 127.0.0.1:123456\r\n\r\n", 400,
                   "host_invalido", "válido"},
        BadRequest{"HostPastTheLastAddress", "GET /health HTTP/1.1\r\nHost: 127.0.0.256\r\n\r\n", 400,
                   "host_invalido", "127.0.0.256"},
        BadRequest{"HostOutsideLoopback", "GET /health HTTP/1.1\r\nHost: 128.0.0.1:8211\r\n\r\n", 400,
                   "host_invalido", "128.0.0.1"},
        BadRequest{"BodyNotJson", request("POST", callPath, R"({"args":["0001")"), 400,
                   "corpo_invalido", "JSON"},
        BadRequest{"BodyWithoutArgs", request("POST", callPath, R"({"argumentos":["0001"]})"), 400,
                   "corpo_invalido", "\"args\""},
        BadRequest{"ArgsNotAList", request("POST", callPath, R"({"args":"0001"})"), 400,
                   "corpo_invalido", "\"args\""},
        BadRequest{"BodyAList", request("POST", callPath, R"(["0001"])"), 400, "corpo_invalido", "\"args\""},
        BadRequest{"NoArgument", request("POST", callPath, R"({"args":[]})"), 400, "argumentos",
                   "recebe 1 argumento(s), mas a chamada trouxe 0"},
        BadRequest{"TwoArguments", request("POST", callPath, R"({"args":["0001","0002"]})"), 400,
                   "argumentos", "trouxe 2"},
        BadRequest{"NumberForText", request("POST", callPath, R"({"args":[1]})"), 400, "argumentos",
                   "deve ser texto, mas veio número"},
        BadRequest{"NullForTheList", request("POST", "/rdm/Omv07230.rdmMovPed/getLocalDeEntrega", R"({"args":[null]})"),
                   400, "argumentos", "lista de clientes"},
        BadRequest{"BodyOverTheLimit", request("POST", callPath, tooLarge), 413, "corpo_grande", "4096"},
        BadRequest{"ChunkedBody",
                   "POST " + callPath + " HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: chunked\r\n\r\n"
                   "5\r\n{\"arg\r\n0\r\n\r\n",
                   411, "corpo_invalido", "Content-Length"},
        BadRequest{"GetForACall", request("GET", callPath, ""), 405, "metodo_http", "POST"},
        BadRequest{"PostForHealth", request("POST", "/health", "{}"), 405, "metodo_http", "GET"},
        BadRequest{"UnknownPath", request("GET", "/index.html", ""), 404, "caminho_desconhecido", "/index.html"},
        BadRequest{"GarbageRequestLine", "HELLO THERE\r\n\r\n", 400, "corpo_invalido", "malformada"},
        BadRequest{"BodyCutShort",
                   "POST " + callPath + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + jsonType + "Content-Length: 100\r\n\r\n{\"args\":",
                   408, "tempo_esgotado", "300 ms"},
        BadRequest{"HeadersCutShort", "POST " + callPath + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Le", 408,
                   "tempo_esgotado", "300 ms"},
        BadRequest{"RequestLineCutShort", "POST /rdm/Omv07230", 408, "tempo_esgotado", "300 ms"},
        BadRequest{"BareLineFeeds",
                   "POST " + callPath + " HTTP/1.1\nHost: 127.0.0.1\nContent-Length: 17\n\n" + callBody, 400,
                   "corpo_invalido", "malformada"},
        BadRequest{"HeadEndingInLineFeedCarriageReturn", "GET /health HTTP/1.1\r\nHost: 127.0.0.1\n\r\n",
                   400, "corpo_invalido", "malformada"},
        BadRequest{"TwoDifferentLengths",
                   "POST " + callPath + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 17\r\n"
                   "Content-Length: 5\r\n\r\n{\"args\":[\"0001\"]}",
                   400, "corpo_invalido", "malformada"},
        BadRequest{"LengthNotANumber",
                   "POST " + callPath + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 1e3\r\n\r\n{}",
                   400, "corpo_invalido", "malformada"},
        BadRequest{"HeaderWithoutColon", "GET /health HTTP/1.1\r\nHost x\r\n\r\n", 400,
                   "corpo_invalido", "malformada"},
        BadRequest{"FoldedHost", "GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\n  y\r\n\r\n", 400,
                   "host_invalido", "válido"},
        BadRequest{"ControlByteInHeader", "GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\nX-A: x\x01y\r\n\r\n", 400,
                   "corpo_invalido", "malformada"},
        BadRequest{"UnknownHttpVersion", "GET /health HTTP/2.0\r\nHost: 127.0.0.1\r\n\r\n", 400,
                   "corpo_invalido", "malformada"},
        BadRequest{"TargetNotAPath", "GET health HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", 400,
                   "corpo_invalido", "malformada"},
        BadRequest{"TooManyHeaders", request("GET", "/health", "", [] {
                       std::string headers;
                       for (int i = 0; i < 101; ++i)
                           headers += "X-Campo-" + std::to_string(i) + ": 1\r\n";
                       return headers;
                   }()),
                   400, "corpo_invalido", "malformada"},
        BadRequest{"RequestLineOverTheLimit", request("GET", "/" + std::string(9000, 'a'), ""), 414,
                   "corpo_invalido", "longo demais"}),
    [](const ::testing::TestParamInfo<BadRequest> &info) { return std::string(info.param.name); });

// Forms of a request that the server reads as the same request.
struct AcceptedRequest
{
    const char *name;
    std::string bytes;
    const char *answered; // a part of the answer's body
};

void PrintTo(const AcceptedRequest &c, std::ostream *os)
{
    *os << c.name;
}

class AcceptedRequests : public ::testing::TestWithParam<AcceptedRequest>
{
};

TEST_P(AcceptedRequests, AreServed)
{
    const RawExchange exchange = rawExchange(port(), GetParam().bytes);
    EXPECT_EQ(exchange.status(), 200) << exchange.answer;
    EXPECT_NE(exchange.answer.find(GetParam().answered), std::string::npos) << exchange.answer;
}

INSTANTIATE_TEST_SUITE_P(
    Forms, AcceptedRequests,
    ::testing::Values(
        AcceptedRequest{"HeaderNamesInAnyCase",
                        "POST " + callPath + " HTTP/1.1\r\nhOsT: LocalHost:8211\r\ncOnTeNt-TyPe: Application/JSON; charset=utf-8\r\n"
                        "cOnTeNt-LeNgTh:17 \r\n\r\n" + callBody,
                        "IDBLPRCOMEST"},
        AcceptedRequest{"TheSameLengthTwice",
                        "POST " + callPath + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + jsonType +
                            "Content-Length: 17\r\nContent-Length: 17\r\n\r\n" + callBody,
                        "IDBLPRCOMEST"},
        AcceptedRequest{"Ipv6LoopbackHost",
                        "GET /health HTTP/1.1\r\nHost: [::1]:8211\r\n\r\n", R"({"ok":true})"},
        AcceptedRequest{"AnyLoopbackAddressWithAPort",
                        "GET /health HTTP/1.1\r\nHost: 127.45.0.9:8211\r\n\r\n", R"({"ok":true})"},
        AcceptedRequest{"LoopbackAddressEndingInADot",
                        "GET /health HTTP/1.1\r\nHost: 127.0.0.1.\r\n\r\n", R"({"ok":true})"},
        AcceptedRequest{"QueryAfterThePath", request("GET", "/health?quem=teste", ""), R"({"ok":true})"},
        AcceptedRequest{"Http10WithoutHost", "POST " + callPath + " HTTP/1.0\r\n" + jsonType + "Content-Length: 17\r\n\r\n" + callBody,
                        "IDBLPRCOMEST"}),
    [](const ::testing::TestParamInfo<AcceptedRequest> &info) { return std::string(info.param.name); });

// Whether the server has closed the connection: a further request gets no answer.
bool closedAfterwards(RawConnection &connection)
{
    connection.send(request("GET", "/health", ""));
    return connection.receive(std::chrono::seconds(2)).empty();
}

TEST(ConnectionHandling, CloseAndHttp10EndTheConnectionAfterTheAnswer)
{
    for (const std::string &bytes :
         {request("POST", callPath, callBody, "Connection: close\r\n"),
          "POST " + callPath + " HTTP/1.0\r\n" + jsonType + "Content-Length: 17\r\n\r\n" + callBody}) {
        RawConnection connection(port());
        ASSERT_TRUE(connection.send(bytes));
        const std::string answer = connection.receive(std::chrono::seconds(10));
        EXPECT_EQ(answer.rfind("HTTP/1.1 200 ", 0), 0u) << answer;
        EXPECT_NE(answer.find("\r\nConnection: close\r\n"), std::string::npos) << answer;
        EXPECT_TRUE(closedAfterwards(connection)) << bytes;
    }
}

TEST(ConnectionHandling, Http10KeepAliveKeepsTheConnection)
{
    RawConnection connection(port());
    const std::string bytes =
        "POST " + callPath + " HTTP/1.0\r\nConnection: Keep-Alive\r\n" + jsonType + "Content-Length: 17\r\n\r\n" + callBody;
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(connection.send(bytes));
        const std::string answer = connection.receive(std::chrono::seconds(10));
        EXPECT_EQ(answer.rfind("HTTP/1.1 200 ", 0), 0u) << answer;
        EXPECT_NE(answer.find("\r\nConnection: keep-alive\r\n"), std::string::npos) << answer;
    }
}

TEST(ConnectionHandling, RequestsSentTogetherAreAnsweredInOrder)
{
    RawConnection connection(port());
    ASSERT_TRUE(connection.send(request("POST", callPath, callBody) + request("HEAD", "/health", "") +
                                request("GET", "/health", "")));
    std::string answers;
    const auto statusLines = [&answers] {
        int count = 0;
        for (size_t at = answers.find("HTTP/1.1 "); at != std::string::npos; at = answers.find("HTTP/1.1 ", at + 1))
            ++count;
        return count;
    };
    for (int i = 0; i < 50 && (statusLines() < 3 || !answers.ends_with("}")); ++i)
        answers += connection.receive(std::chrono::seconds(10));
    const size_t call = answers.find("HTTP/1.1 200 ");
    const size_t head = answers.find("HTTP/1.1 200 ", call + 1);
    const size_t get = answers.find("HTTP/1.1 200 ", head + 1);
    ASSERT_NE(get, std::string::npos) << answers;
    EXPECT_NE(answers.substr(call, head - call).find("IDBLPRCOMEST"), std::string::npos) << answers;
    // HEAD: the headers of the body, and no body.
    const std::string headAnswer = answers.substr(head, get - head);
    EXPECT_NE(headAnswer.find("Content-Length: 11\r\n"), std::string::npos) << answers;
    EXPECT_TRUE(headAnswer.ends_with("\r\n\r\n")) << answers;
    EXPECT_TRUE(answers.ends_with(R"({"ok":true})")) << answers;
}

TEST(ConnectionHandling, ABodyAfterExpectContinueIsWaitedForAndServed)
{
    RawConnection connection(port());
    ASSERT_TRUE(connection.send("POST " + callPath + " HTTP/1.1\r\nHost: 127.0.0.1\r\nExpect: 100-continue\r\n" + jsonType +
                                "Content-Length: 17\r\n\r\n"));
    EXPECT_EQ(connection.receive(std::chrono::seconds(10)), "HTTP/1.1 100 Continue\r\n\r\n");
    ASSERT_TRUE(connection.send(callBody));
    const std::string answer = connection.receive(std::chrono::seconds(10));
    EXPECT_EQ(answer.rfind("HTTP/1.1 200 ", 0), 0u) << answer;
    EXPECT_NE(answer.find("IDBLPRCOMEST"), std::string::npos) << answer;
}

TEST(SlowClients, DoNotHoldUpTheOthers)
{
    // More half-sent requests than there are database workers; each waits for the read time-out.
    std::vector<std::unique_ptr<RawConnection>> slow;
    for (int i = 0; i < 8; ++i) {
        slow.push_back(std::make_unique<RawConnection>(port()));
        ASSERT_TRUE(slow.back()->send("POST " + callPath + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + jsonType + "Content-Length: 50\r\n\r\n{"));
    }
    const auto client = clientFor(port());
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(callMethod(*client, u"GetParamFilial"_s, {u"0001"_s}).status, 200);
    // The calls above were answered while the slow requests were still unanswered; these get
    // their time-out answer afterwards.
    for (const auto &connection : slow) {
        const std::string answer = connection->receive(std::chrono::seconds(10));
        EXPECT_EQ(answer.rfind("HTTP/1.1 408 ", 0), 0u) << answer;
    }
}

TEST(SlowClients, ARequestSentByteByByteWithinTheTimeLimitIsServed)
{
    RawConnection connection(port());
    for (const char byte : request("POST", callPath, R"({"args":["0001"]})"))
        ASSERT_TRUE(connection.send(std::string(1, byte)));
    const std::string answer = connection.receive(std::chrono::seconds(10));
    EXPECT_EQ(answer.rfind("HTTP/1.1 200 ", 0), 0u) << answer;
}

// Line by line, each line its own packet: the head is read as one whatever the pieces.
TEST(SlowClients, ARequestSentLineByLineIsServed)
{
    RawConnection connection(port());
    const std::string bytes = request("POST", callPath, callBody);
    const size_t headEnd = bytes.find("\r\n\r\n") + 4;
    for (size_t start = 0; start < headEnd;) {
        const size_t end = bytes.find('\n', start) + 1;
        ASSERT_TRUE(connection.send(bytes.substr(start, end - start)));
        ASSERT_EQ(connection.receive(std::chrono::milliseconds(20)), "");
        start = end;
    }
    ASSERT_TRUE(connection.send(bytes.substr(headEnd)));
    const std::string answer = connection.receive(std::chrono::seconds(10));
    EXPECT_EQ(answer.rfind("HTTP/1.1 200 ", 0), 0u) << answer;
}

TEST(KeptAliveConnection, ServesManyCallsAndTheLogHasOneLinePerRequest)
{
    const auto client = clientFor(port());
    for (int i = 0; i < 50; ++i)
        ASSERT_EQ(callMethod(*client, u"getLocalDeEntrega"_s, {u",000001,"_s}).status, 200);
    const QString log = shared->server->standardError();
    ASSERT_FALSE(log.isEmpty());
    EXPECT_GE(log.count(u"getLocalDeEntrega 200 "_s), 50);
    // Nothing of the request itself: no arguments, no client address.
    EXPECT_FALSE(log.contains(u"000001"_s));
    EXPECT_FALSE(log.contains(u"127.0.0.1"_s));
    for (const QString &line : log.split(u'\n', Qt::SkipEmptyParts)) {
        if (line.startsWith(u"omv-appserver"_s))
            continue;
        EXPECT_TRUE(QRegularExpression(u"^(\\S+) \\d{3} \\d+\\.\\d\\d ms$"_s).match(line).hasMatch())
            << line.toStdString();
    }
}

class TokenServer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        tokenFile = files.write(u"token"_s, "t0k3n-de-teste\n");
        QFile::setPermissions(tokenFile, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        port();
        server = std::make_unique<AppServerProcess>(shared->db->writeSettings(u"token.ini"_s),
                                                    QStringList{u"--token-file"_s, tokenFile});
        ASSERT_EQ(server->start(AppServerProcess::Wait::Listening), QString());
        client = clientFor(server->port());
    }
    TempFiles files;
    QString tokenFile;
    std::unique_ptr<AppServerProcess> server;
    std::unique_ptr<httplib::Client> client;
};

TEST_F(TokenServer, AMissingOrWrongTokenGets401AndNothingElse)
{
    const std::string body = R"({"args":["0001"]})";
    for (const httplib::Headers &headers :
         {httplib::Headers{}, httplib::Headers{{"Authorization", "Bearer t0k3n-de-test"}},
          httplib::Headers{{"Authorization", "Bearer t0k3n-de-teste-e-mais"}},
          httplib::Headers{{"Authorization", "t0k3n-de-teste"}}}) {
        const Answer call = post(*client, callPath, body, headers);
        EXPECT_EQ(call.status, 401) << call.body << call.transportError;
        EXPECT_EQ(call.envelope[u"error"_s][u"code"_s].toString(), u"nao_autorizado"_s);
        EXPECT_FALSE(call.envelope.contains(u"data"_s));
        EXPECT_EQ(get(*client, "/health", headers).status, 401);
        EXPECT_EQ(post(*client, "/rdm/Outro/Metodo", body, headers).status, 401);
    }
    const httplib::Headers right{{"Authorization", "Bearer t0k3n-de-teste"}};
    EXPECT_EQ(post(*client, callPath, body, right).status, 200);
    EXPECT_EQ(get(*client, "/health", right).status, 200);
    EXPECT_FALSE(server->standardError().contains(u"t0k3n"_s));
}

} // namespace

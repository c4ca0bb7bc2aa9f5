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

std::string request(const std::string &method, const std::string &path, const std::string &body,
                    const std::string &extraHeaders = {})
{
    return method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + extraHeaders +
           "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

const std::string callPath = "/rdm/Omv07230.rdmMovPed/GetParamFilial";

struct BadRequest
{
    const char *name;
    std::string bytes;
    int status;
    const char *code;
    const char *message; // a part of the message that names what was wrong
};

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
                   404, "modulo_desconhecido", "Omv07230.rdmMovPed"},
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
                   "POST " + callPath + " HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n"
                   "5\r\n{\"arg\r\n0\r\n\r\n",
                   411, "corpo_invalido", "Content-Length"},
        BadRequest{"GetForACall", request("GET", callPath, ""), 405, "metodo_http", "POST"},
        BadRequest{"PostForHealth", request("POST", "/health", "{}"), 405, "metodo_http", "GET"},
        BadRequest{"UnknownPath", request("GET", "/index.html", ""), 404, "caminho_desconhecido", "/index.html"},
        BadRequest{"GarbageRequestLine", "HELLO THERE\r\n\r\n", 400, "corpo_invalido", "malformada"},
        BadRequest{"BodyCutShort",
                   "POST " + callPath + " HTTP/1.1\r\nHost: x\r\nContent-Length: 100\r\n\r\n{\"args\":",
                   408, "tempo_esgotado", "300 ms"},
        BadRequest{"HeadersCutShort", "POST " + callPath + " HTTP/1.1\r\nHost: x\r\nContent-Le", 408,
                   "tempo_esgotado", "300 ms"},
        BadRequest{"RequestLineCutShort", "POST /rdm/Omv07230", 408, "tempo_esgotado", "300 ms"}),
    [](const ::testing::TestParamInfo<BadRequest> &info) { return std::string(info.param.name); });

TEST(SlowClients, DoNotHoldUpTheOthers)
{
    // More half-sent requests than there are database workers; each waits for the read time-out.
    std::vector<std::unique_ptr<RawConnection>> slow;
    for (int i = 0; i < 8; ++i) {
        slow.push_back(std::make_unique<RawConnection>(port()));
        ASSERT_TRUE(slow.back()->send("POST " + callPath + " HTTP/1.1\r\nHost: x\r\nContent-Length: 50\r\n\r\n{"));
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

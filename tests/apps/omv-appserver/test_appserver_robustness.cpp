// A few thousand bad requests against one real omv-appserver: malformed, oversized, truncated
// and slow requests, wrong paths, HTTP methods and tokens. Each gets an error answer, the server
// stays up, serves a correct call afterwards, and its resident memory stays flat (a generous
// bound on VmRSS, read from /proc before and after).
#include "AppServerTestSupport.h"

#include "support/AppServerProcess.h"
#include "support/TempFiles.h"

#include <QFile>
#include <QProcessEnvironment>
#include <QJsonDocument>
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <map>
#include <mutex>
#include <random>
#include <thread>

using namespace Qt::StringLiterals;
using namespace appserver_test;

namespace {

const std::string token = "robustez-token-0123456789";
const std::string rightAuthorization = "Authorization: Bearer " + token + "\r\n";
const std::string callPath = "/rdm/Omv07230.rdmMovPed/GetParamFilial";

std::string request(const std::string &method, const std::string &path, const std::string &body,
                    const std::string &headers = rightAuthorization)
{
    return method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n" + headers +
           "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::string randomText(std::mt19937 &random, size_t length, char low, char high)
{
    std::uniform_int_distribution<int> pick(low, high);
    std::string text(length, ' ');
    for (char &c : text)
        c = char(pick(random));
    return text;
}

// One bad request of the given kind: the bytes, whether the client then ends its input, and
// the statuses that count as the right refusal.
struct BadRequest
{
    std::string kind;
    std::string bytes;
    bool endInput = false;
    std::vector<int> statuses;
};

BadRequest makeBadRequest(int index, std::mt19937 &random)
{
    const std::string good = request("POST", callPath, R"({"args":["0001"]})");
    std::uniform_int_distribution<size_t> cut(1, good.size() - 1);
    switch (index % 11) {
    case 0:
        return {"garbage line", randomText(random, 40, 'A', 'z') + "\r\n\r\n", false, {400}};
    case 1:
        return {"garbage bytes", randomText(random, 200, ' ', '~'), true, {400}};
    case 2:
        return {"truncated", good.substr(0, cut(random)), true, {400}};
    case 3:
        return {"oversized",
                "POST " + callPath + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n" +
                    rightAuthorization + "Content-Length: 10485760\r\n\r\n" + std::string(100 * 1024, 'x'),
                false, {413}};
    case 4:
        return {"wrong path", request("GET", "/" + randomText(random, 12, 'a', 'z'), ""), false, {404}};
    case 5: {
        const char *methods[] = {"PUT", "DELETE", "PATCH", "GET", "OPTIONS"};
        return {"wrong method", request(methods[index % 5], callPath, ""), false, {405, 400}};
    }
    case 6:
        return {"wrong token",
                request("POST", callPath, R"({"args":["0001"]})",
                        "Authorization: Bearer " + randomText(random, token.size(), 'a', 'z') + "\r\n"),
                false, {401}};
    case 7:
        return {"no token", request("POST", callPath, R"({"args":["0001"]})", ""), false, {401}};
    case 8:
        return {"bad json", request("POST", callPath, randomText(random, 30, '!', '~')), false, {400}};
    case 9:
        return {"wrong arguments", request("POST", callPath, R"({"args":[1,2,{"x":[]}]})"), false, {400}};
    default:
        return {"long address", request("GET", "/" + std::string(10000, 'a'), ""), false, {414, 400}};
    }
}

bool isErrorEnvelope(const RawExchange &exchange)
{
    const size_t bodyStart = exchange.answer.find("\r\n\r\n");
    if (bodyStart == std::string::npos)
        return false;
    const QJsonObject envelope =
        QJsonDocument::fromJson(QByteArray::fromStdString(exchange.answer.substr(bodyStart + 4))).object();
    return envelope.value(u"ok"_s) == QJsonValue(false) &&
           !envelope[u"error"_s][u"code"_s].toString().isEmpty() &&
           !envelope[u"error"_s][u"message"_s].toString().isEmpty();
}

class Robustness : public ::testing::Test
{
protected:
    void SetUp() override
    {
        db = std::make_unique<DemoDatabase>(Engine::Sqlite);
        ASSERT_TRUE(db->whyNot().isEmpty()) << db->whyNot().toStdString();
        const QString tokenFile = files.write(u"token"_s, QByteArray::fromStdString(token));
        QFile::setPermissions(tokenFile, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
#if defined(__SANITIZE_ADDRESS__)
        // The sanitizer keeps freed memory aside to catch late uses, which would read as growth.
        const QString options = environment.value(u"ASAN_OPTIONS"_s);
        environment.insert(u"ASAN_OPTIONS"_s, options + (options.isEmpty() ? u""_s : u":"_s) +
                                                  u"quarantine_size_mb=0:thread_local_quarantine_size_kb=0"_s);
#endif
        server = std::make_unique<AppServerProcess>(
            // Many connections of this one client at once, some still closing: the per-address
            // limit is not what this test is about.
            db->writeSettings(u"robust.ini"_s, {{u"appserver/maxBodyBytes"_s, 65536},
                                                {u"appserver/readTimeoutMs"_s, 300},
                                                {u"appserver/connectionsPerAddress"_s, 512}}),
            QStringList{u"--workers"_s, u"4"_s, u"--token-file"_s, tokenFile}, environment);
        ASSERT_EQ(server->start(AppServerProcess::Wait::Listening), QString());
    }

    // A correct call on a fresh connection: 200 with branch 0001's parameters.
    void expectCorrectCall()
    {
        const RawExchange exchange = rawExchange(server->port(), request("POST", callPath, R"({"args":["0001"]})"));
        ASSERT_EQ(exchange.status(), 200) << exchange.answer;
        EXPECT_NE(exchange.answer.find(R"("rows":[["0001",)"), std::string::npos) << exchange.answer;
    }

    TempFiles files;
    std::unique_ptr<DemoDatabase> db;
    std::unique_ptr<AppServerProcess> server;
};

TEST_F(Robustness, AnswersThousandsOfBadRequestsWithErrorsAndStaysUpWithFlatMemory)
{
    // Warm up first, so that what the first calls allocate for good is not counted.
    for (int i = 0; i < 300; ++i)
        expectCorrectCall();
    const long before = residentKiB(server->processId());
    ASSERT_GT(before, 0);

    constexpr int fastRequests = 3000;
    constexpr int clientThreads = 8;
    std::mutex mutex;
    std::map<std::string, std::string> wrongAnswers; // kind -> one example
    std::map<std::string, int> answered;
    std::vector<std::thread> clients;
    for (int t = 0; t < clientThreads; ++t) {
        clients.emplace_back([&, t] {
            std::mt19937 random(unsigned(1000 + t));
            for (int i = t; i < fastRequests; i += clientThreads) {
                const BadRequest bad = makeBadRequest(i, random);
                const RawExchange exchange =
                    rawExchange(server->port(), bad.bytes, std::chrono::seconds(10), bad.endInput);
                const bool rightStatus = std::find(bad.statuses.begin(), bad.statuses.end(),
                                                   exchange.status()) != bad.statuses.end();
                std::lock_guard lock(mutex);
                ++answered[bad.kind];
                if (!rightStatus || !isErrorEnvelope(exchange))
                    wrongAnswers.emplace(bad.kind, exchange.answer.substr(0, 300));
            }
        });
    }
    for (std::thread &client : clients)
        client.join();

    // Slow requests, many at once: each gets its time-out answer.
    int slowAnswered = 0;
    for (int round = 0; round < 4; ++round) {
        std::vector<std::unique_ptr<RawConnection>> slow;
        for (int i = 0; i < 50; ++i) {
            slow.push_back(std::make_unique<RawConnection>(server->port()));
            slow.back()->send("POST " + callPath + " HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                              "Content-Type: application/json\r\n" + rightAuthorization +
                              "Content-Length: 40\r\n\r\n{\"ar");
        }
        for (const auto &connection : slow) {
            const std::string answer = connection->receive(std::chrono::seconds(10));
            if (answer.rfind("HTTP/1.1 408 ", 0) == 0 && answer.find("tempo_esgotado") != std::string::npos)
                ++slowAnswered;
            else
                wrongAnswers.emplace("slow", answer.substr(0, 300));
        }
    }

    for (const auto &[kind, example] : wrongAnswers)
        ADD_FAILURE() << kind << " got: " << example;
    EXPECT_EQ(slowAnswered, 200);
    int total = 0;
    for (const auto &[kind, count] : answered)
        total += count;
    EXPECT_EQ(total, fastRequests);

    ASSERT_TRUE(server->running()) << server->standardError().right(2000).toStdString();
    expectCorrectCall();
    const long after = residentKiB(server->processId());
    // Generous, as allocator caches keep some of what the requests used; a leak of the refused
    // bodies, or of some kilobytes per request, goes over it.
    EXPECT_LT(after, before + 16 * 1024) << "VmRSS " << before << " KiB before, " << after << " KiB after";
    RecordProperty("VmRSSBeforeKiB", int(before));
    RecordProperty("VmRSSAfterKiB", int(after));
    EXPECT_EQ(server->stop(), 0);
}

} // namespace

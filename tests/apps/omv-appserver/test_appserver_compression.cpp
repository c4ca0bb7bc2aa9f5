// A real omv-appserver compresses a large answer with gzip for a client whose Accept-Encoding
// takes it, and only then; the compressed answer is the plain one, byte for byte.
#include "AppServerTestSupport.h"

#include "support/AppServerProcess.h"

#include <gtest/gtest.h>

#include <zlib.h>

using namespace Qt::StringLiterals;
using namespace appserver_test;

namespace {

// An answer cut at the blank line; the head keeps the line end of its last field.
struct Exchange
{
    std::string head;
    std::string body;
};

Exchange exchange(int port, const std::string &method, const std::string &body,
                  const std::string &acceptEncoding, const std::string &otherFields = "")
{
    // The request is written by hand so that the test alone decides whether Accept-Encoding is
    // sent, and the answer arrives without a client library unpacking it.
    const std::string bytes =
        "POST /rdm/Omv07230.rdmMovPed/" + method + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" +
        "Content-Type: application/json\r\n" + otherFields +
        (acceptEncoding.empty() ? std::string() : "Accept-Encoding: " + acceptEncoding + "\r\n") +
        "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    const RawExchange raw = rawExchange(port, bytes);
    const size_t end = raw.answer.find("\r\n\r\n");
    // Without a blank line everything received goes into the head, where the status check of the
    // test fails and prints it.
    if (end == std::string::npos)
        return {raw.answer, {}};
    // end + 2 keeps the last field's line end, so a search for "\r\nContent-Encoding: gzip\r\n"
    // finds the field even in last place; end + 4 starts the body after the blank line.
    return {raw.answer.substr(0, end + 2), raw.answer.substr(end + 4)};
}

// The data of a gzip stream, or "<not gzip>".
std::string gunzipped(const std::string &packed)
{
    z_stream stream{};
    // Adding 16 makes zlib accept only the gzip wrapper, so a zlib or raw deflate stream fails.
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK)
        return "<not gzip>";
    std::string out;
    char chunk[16384];
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(packed.data()));
    stream.avail_in = uInt(packed.size());
    int result = Z_OK;
    // Each turn offers a fresh chunk and appends the part that was filled. Truncated data ends the
    // loop too, because inflate() reports an error once it can make no progress.
    while (result == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef *>(chunk);
        stream.avail_out = sizeof chunk;
        result = inflate(&stream, Z_NO_FLUSH);
        out.append(chunk, sizeof chunk - stream.avail_out);
    }
    inflateEnd(&stream);
    // The stream must reach its end with no input left, so bytes after the gzip data also count as
    // a failure.
    return result == Z_STREAM_END && stream.avail_in == 0 ? out : "<not gzip>";
}

struct Encoding
{
    const char *name;
    const char *acceptEncoding; // empty: the header is not sent
    bool largeAnswer;           // the delivery locations of up to 500 clients, else a branch's row
    bool gzip;                  // the answer comes compressed
    // Further head fields of the request. "Connection: close" has the I/O side write the answer
    // after the worker hands it back; without it the worker writes a kept-alive answer itself.
    const char *otherFields = "";
};

void PrintTo(const Encoding &encoding, std::ostream *os)
{
    *os << encoding.name;
}

// All cases share one database and one server, started once for the suite, as building them for
// each case would be slow.
class AnswerEncoding : public ::testing::TestWithParam<Encoding>
{
protected:
    static void SetUpTestSuite()
    {
        db = new DemoDatabase(Engine::Sqlite);
        ASSERT_TRUE(db->whyNot().isEmpty()) << db->whyNot().toStdString();
        server = new AppServerProcess(db->writeSettings(u"plain.ini"_s, {}));
        const QString whyNot = server->start();
        ASSERT_TRUE(whyNot.isEmpty()) << whyNot.toStdString();
        QStringList keys;
        for (const QStringList &row :
             db->rows(u"SELECT CDCLIENTE FROM CLIENTE ORDER BY CDCLIENTE LIMIT 500"_s))
            keys.append(row.at(0));
        // The method takes one string of keys with a comma before and after each: keys 1 and 2
        // give {"args":[",1,2,"]}.
        clientList = R"({"args":[",)" + keys.join(u',').toStdString() + R"(,"]})";
    }
    static void TearDownTestSuite()
    {
        // The server is null when the database could not be built. It is stopped before the
        // database goes, since it works on that file.
        if (server) {
            EXPECT_EQ(server->stop(), 0);
        }
        delete server;
        server = nullptr;
        delete db;
        db = nullptr;
    }

    static DemoDatabase *db;
    static AppServerProcess *server;
    static std::string clientList;
};

DemoDatabase *AnswerEncoding::db = nullptr;
AppServerProcess *AnswerEncoding::server = nullptr;
std::string AnswerEncoding::clientList;

TEST_P(AnswerEncoding, IsGzipOnlyWhenTakenAndLargeAndDecodesToThePlainAnswer)
{
    const Encoding &encoding = GetParam();
    ASSERT_NE(server, nullptr);
    const std::string method = encoding.largeAnswer ? "getLocalDeEntrega" : "GetParamFilial";
    const std::string body = encoding.largeAnswer ? clientList : R"({"args":["0001"]})";
    // The baseline is fetched anew in each case, without Accept-Encoding, and must itself be
    // uncompressed.
    const Exchange plain = exchange(server->port(), method, body, "");
    ASSERT_EQ(plain.head.rfind("HTTP/1.1 200 ", 0), 0u) << plain.head;
    ASSERT_EQ(plain.head.find("Content-Encoding"), std::string::npos) << plain.head;

    const Exchange answer =
        exchange(server->port(), method, body, encoding.acceptEncoding, encoding.otherFields);
    ASSERT_EQ(answer.head.rfind("HTTP/1.1 200 ", 0), 0u) << answer.head;
    // The line ends on both sides make this match the whole field and not a part of another one.
    const bool gzip = answer.head.find("\r\nContent-Encoding: gzip\r\n") != std::string::npos;
    EXPECT_EQ(gzip, encoding.gzip) << answer.head;
    if (gzip) {
        // Asks for less than half the size: against 10000 plain bytes, at most 4999 may come.
        EXPECT_LT(answer.body.size() * 2, plain.body.size()) << "JSON compresses well";
        EXPECT_EQ(gunzipped(answer.body), plain.body);
    } else {
        EXPECT_EQ(answer.body, plain.body);
    }
}

// A weight of zero refuses gzip, even beside "*", which alone accepts it. SmallAnswer accepts gzip
// but asks for a single branch, so its answer must stay plain. The last two cases repeat both
// outcomes on a connection that closes.
INSTANTIATE_TEST_SUITE_P(
    Cases, AnswerEncoding,
    ::testing::Values(Encoding{"NoAcceptEncoding", "", true, false},
                      Encoding{"Gzip", "gzip", true, true},
                      Encoding{"GzipAmongOthersInAnyCase", "br, deflate, GZIP;q=0.5", true, true},
                      Encoding{"GzipRefusedByItsWeight", "gzip;q=0", true, false},
                      Encoding{"AnyCoding", "*", true, true},
                      Encoding{"AnyButGzip", "*, gzip;q=0", true, false},
                      Encoding{"OnlyOthers", "br, deflate", true, false},
                      Encoding{"SmallAnswer", "gzip", false, false},
                      Encoding{"GzipOnAConnectionThatCloses", "gzip", true, true, "Connection: close\r\n"},
                      Encoding{"PlainOnAConnectionThatCloses", "", true, false, "Connection: close\r\n"}),
    [](const ::testing::TestParamInfo<Encoding> &info) { return std::string(info.param.name); });

} // namespace

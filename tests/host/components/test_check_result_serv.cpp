// CheckResultServ over result envelopes: the data packet of a good one, the server's error, and
// answers that are not envelopes at all.
#include "support/MessageRecorder.h"
#include <components/CheckResultServ.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <ostream>
#include <string>

using namespace Qt::StringLiterals;

namespace {

// Text that is not valid JSON gives an empty object here and no error. A slip in a test's literal
// therefore shows up as an envelope without "ok".
QVariant envelope(const char *json)
{
    return QVariant(QJsonDocument::fromJson(json).object());
}

TEST(CheckResultServ, ReturnsTheDataPacketOfAGoodEnvelope)
{
    // The second argument chooses between raising the error and showing it. The third is the least
    // number of rows the caller accepts.
    const DataPacket packet = CheckResultServ(
        envelope(R"({"ok":true,"args":["x"],"data":{"fields":[{"name":"CDFILIAL","type":"string",)"
                 R"("size":4},{"name":"IDBLPRCOMEST","type":"string","size":1}],)"
                 R"("rows":[["0001","S"],["0002",null]]}})"),
        true, 0);
    ASSERT_EQ(packet.fields.size(), 2);
    EXPECT_EQ(packet.fields.at(0).name.toStdString(), "CDFILIAL");
    EXPECT_EQ(packet.fields.at(0).size, 4);
    ASSERT_EQ(packet.rows.size(), 2);
    EXPECT_EQ(packet.rows.at(0).at(1).toString().toStdString(), "S");
    // A JSON null must stay null in the packet, so that callers can tell it from an empty text.
    EXPECT_TRUE(packet.rows.at(1).at(1).isNull());

    // No rows is no error with 0; a caller that needs one says so.
    const QVariant empty = envelope(R"({"ok":true,"data":{"fields":[{"name":"A","type":"string"}]}})");
    // The packet has no "rows" at all, which counts as zero rows: enough for a minimum of 0 but
    // not for 1.
    EXPECT_TRUE(CheckResultServ(empty, true, 0).rows.isEmpty());
    EXPECT_THROW(CheckResultServ(empty, true, 1), EServerError);
}

TEST(CheckResultServ, AnErrorEnvelopeRaisesTheServersMessage)
{
    const QVariant result = envelope(
        R"({"ok":false,"error":{"code":"unknown_method","message":"Método desconhecido: X."}})");
    // The exception is caught by hand because both its message and its code are checked, and
    // EXPECT_THROW would see only the type.
    try {
        CheckResultServ(result, true, 0);
        FAIL() << "no error raised";
    } catch (const EServerError &error) {
        EXPECT_EQ(error.Message().toStdString(), "Método desconhecido: X.");
        EXPECT_EQ(error.code().toStdString(), "unknown_method");
    }
}

TEST(CheckResultServ, WithoutRaisingTheMessageIsShownAndTheCallerAborted)
{
    // The recorder has to exist before the call, so that it receives the message the call shows.
    MessageRecorder shown;
    // Even with raising turned off the call does not return normally. The message has already been
    // shown, so EAbort stops the caller without a second one.
    EXPECT_THROW(CheckResultServ(envelope(R"({"ok":false,"error":{"code":"db","message":"Banco fora."}})"),
                                 false, 0),
                 EAbort);
    ASSERT_EQ(shown.messages.size(), 1u);
    EXPECT_EQ(shown.lastText().toStdString(), "Banco fora.");
}

struct UnusableAnswerCase
{
    const char *name;
    QVariant result;
    const char *saying; // part of the message
};

// GoogleTest prints a parameter with this operator when a test fails; without it the report would
// show raw bytes. It has to stay in the namespace of the type to be found.
std::ostream &operator<<(std::ostream &out, const UnusableAnswerCase &c)
{
    return out << c.name;
}

class UnusableAnswer : public ::testing::TestWithParam<UnusableAnswerCase>
{
};

TEST_P(UnusableAnswer, RaisesSayingWhatIsWrong)
{
    try {
        CheckResultServ(GetParam().result, true, 0);
        FAIL() << "no error raised";
    } catch (const EServerError &error) {
        EXPECT_NE(error.Message().indexOf(QString::fromUtf8(GetParam().saying)), -1)
            << error.Message().toStdString();
        // A code comes only from an error the server described, such as "unknown_method" above.
        // Here the answer itself is unusable, so the code stays empty and a caller can tell the
        // two apart.
        EXPECT_TRUE(error.code().isEmpty());
    }
}

// The flag must be a JSON boolean: "ok" given as the text "true" is refused just like a missing
// one. Cells are checked against the declared type of their field, so "um" in a float field fails
// and the message names the field. A row added here needs only the part of the message that
// identifies its problem.
INSTANTIATE_TEST_SUITE_P(
    Answers, UnusableAnswer,
    ::testing::Values(
        UnusableAnswerCase{"html_page", QVariant(u"<html>Bad gateway</html>"_s),
                          "esperava um objeto JSON e veio \"<html>Bad gateway</html>\""},
        UnusableAnswerCase{"nothing", QVariant(), "a resposta veio vazia"},
        UnusableAnswerCase{"empty_text", QVariant(u""_s), "a resposta veio vazia"},
        UnusableAnswerCase{"object_without_ok", envelope(R"({"data":{"fields":[]}})"),
                          "falta o indicador \"ok\""},
        UnusableAnswerCase{"ok_as_text", envelope(R"({"ok":"true","data":{"fields":[]}})"),
                          "falta o indicador \"ok\""},
        UnusableAnswerCase{"ok_without_data", envelope(R"({"ok":true})"),
                          "falta o pacote de dados \"data\""},
        UnusableAnswerCase{"cell_of_the_wrong_type",
                          envelope(R"({"ok":true,"data":{"fields":[{"name":"N","type":"float"}],)"
                                   R"("rows":[["um"]]}})"),
                          "no campo N não é do tipo float"},
        UnusableAnswerCase{"error_without_message", envelope(R"({"ok":false,"error":{}})"),
                          "informou um erro sem descrevê-lo"}),
    [](const ::testing::TestParamInfo<UnusableAnswerCase> &info) {
        // The name becomes part of the test's name, so it must be unique and use only letters,
        // digits and underscores.
        return std::string(info.param.name);
    });

} // namespace

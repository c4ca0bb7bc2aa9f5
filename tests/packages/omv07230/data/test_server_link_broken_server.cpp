// The screen's server link against answers the real omv-appserver never gives (it always sends
// the seven delivery-location fields, as envelopes): a stand-in responder on loopback plays a
// broken or older server. The packet the dataset cannot take, and an answer that is no envelope,
// fail at the caller with a message that says what is wrong.
#include "LoopbackResponder.h"
#include "support/ErrorText.h"

#include <data/MovPedServerLink.h>

#include <components/CheckResultServ.h>
#include <components/Environment.h>
#include <components/TNetConnection.h>
#include <vcl/Exceptions.h>
#include <vcl/TClientDataSet.h>
#include <vcl/TStringField.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QObject>
#include <gtest/gtest.h>

#include <ostream>
#include <string>

using namespace Qt::StringLiterals;

namespace {

// Each item feeds one entry of "fields" and one cell of the row, so the two arrays stay in step by
// position.
struct Column
{
    const char *name;
    const char *type;
    QJsonValue value;
};

// With nothing left out or retyped, these columns make a packet that cdsLocalEntrega accepts.
// Their order here is the order in which fields and cells are sent.
const QList<Column> deliveryColumns = {
    {"IDMARCADO", "fixedchar", u"N"_s},       {"NRLOCALENTRCLIENTE", "float", 3},
    {"DSLOCALENTRCLIENTE", "string", u"Depósito Norte"_s},
    {"CDCLIENTE", "string", u"000123"_s},     {"NRINSJURCLIE", "string", u"12345678000199"_s},
    {"NMFANTCLIE", "string", u"Mercado Bom Preço"_s}, {"IDTPIJURCLIE", "string", u"J"_s},
};

// An ok envelope with one delivery location, without the column named `left` and with `retyped`
// sent as text.
QByteArray deliveryAnswer(const char *left = "", const char *retyped = "")
{
    QJsonArray fields;
    QJsonArray row;
    for (const Column &column : deliveryColumns) {
        // The skip comes before both appends, so a left-out column loses its field entry and its
        // cell together: leaving out CDCLIENTE gives six fields and six cells. The default ""
        // equals no column name and so skips nothing.
        if (qstrcmp(column.name, left) == 0)
            continue;
        // A retyped column changes in both places. NRLOCALENTRCLIENTE goes from type float with
        // the number 3 to type string with the text "três", so the declared type and the cell
        // still agree with each other.
        const bool asText = qstrcmp(column.name, retyped) == 0;
        fields.append(QJsonObject{{u"name"_s, QString::fromLatin1(column.name)},
                                  {u"type"_s, QString::fromLatin1(asText ? "string" : column.type)}});
        row.append(asText ? QJsonValue(u"três"_s) : column.value);
    }
    const QJsonObject data{{u"fields"_s, fields}, {u"rows"_s, QJsonArray{row}}};
    return QJsonDocument(QJsonObject{{u"ok"_s, true}, {u"data"_s, data}, {u"args"_s, QJsonArray{u",000123,"_s}}})
        .toJson(QJsonDocument::Compact);
}

// Every test gets its own responder, owner and link, built before SetUp runs. The link therefore
// exists before the settings that point it to the responder. Those settings live in the shared
// Environment, so they are cleared on both sides of a test; otherwise a read time-out set by one
// test would reach the next.
class BrokenServer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Environment &env = Environment::current();
        env.clear();
        env.setValue(Environment::ServerUrlKey, u"127.0.0.1"_s);
        env.setValue(Environment::ServerPortKey, responder.port());
    }
    void TearDown() override { Environment::current().clear(); }

    LoopbackResponder responder;
    // Declared before the link, whose constructor takes its address, and so also destroyed after
    // it.
    QObject owner;
    MovPedServerLink link{&owner};
    // The same text that deliveryAnswer sends back in "args".
    QString clients = u",000123,"_s;
};

// `left` and `retyped` go unchanged to deliveryAnswer, where "" means that change is not made.
// `message` is the whole expected text, not a part of it.
struct MissingFieldCase
{
    const char *name;
    const char *left;
    const char *retyped;
    const char *message;
};


// GoogleTest prints a failing parameter through this operator, so the output shows the case's
// name.
std::ostream &operator<<(std::ostream &out, const MissingFieldCase &c)
{
    return out << c.name;
}

class PacketTheDatasetRefuses : public BrokenServer,
                                public ::testing::WithParamInterface<MissingFieldCase>
{
};

TEST_P(PacketTheDatasetRefuses, FailsAtTheCallerNamingTheFieldAndKeepsTheContent)
{
    // A full packet is loaded first, so there is content that the refused one could damage.
    // Without that one record the later checks would prove nothing, hence the ASSERT.
    responder.answer(200, deliveryAnswer());
    link.loadLocalEntrega(clients);
    ASSERT_EQ(link.cdsLocalEntrega->RecordCount(), 1);

    responder.answer(200, deliveryAnswer(GetParam().left, GetParam().retyped));
    EXPECT_EQ(errorOf([&] { link.loadLocalEntrega(clients); }), GetParam().message);
    // errorOf compares only the text; this second call, answered with the same packet, checks the
    // exception's type. The content checks below thus follow two refusals.
    EXPECT_THROW(link.loadLocalEntrega(clients), EDatabaseError);
    EXPECT_TRUE(link.cdsLocalEntrega->Active());
    EXPECT_EQ(link.cdsLocalEntrega->RecordCount(), 1) << "the earlier content stays";
    // In the case without DSLOCALENTRCLIENTE the refused packet does not carry this text at all,
    // so there it can only come from the first load.
    EXPECT_EQ(link.cdsLocalEntregaDSLOCALENTRCLIENTE->AsString().toStdString(), "Depósito Norte");
}

// Seven cases each leave out one of the columns, and the last sends the float column as text.
INSTANTIATE_TEST_SUITE_P(
    Answers, PacketTheDatasetRefuses,
    ::testing::Values(
        MissingFieldCase{"without_IDMARCADO", "IDMARCADO", "",
                         "O campo 'IDMARCADO' declarado em cdsLocalEntrega não está nos dados."},
        MissingFieldCase{"without_NRLOCALENTRCLIENTE", "NRLOCALENTRCLIENTE", "",
                         "O campo 'NRLOCALENTRCLIENTE' declarado em cdsLocalEntrega não está nos "
                         "dados."},
        MissingFieldCase{"without_DSLOCALENTRCLIENTE", "DSLOCALENTRCLIENTE", "",
                         "O campo 'DSLOCALENTRCLIENTE' declarado em cdsLocalEntrega não está nos "
                         "dados."},
        MissingFieldCase{"without_CDCLIENTE", "CDCLIENTE", "",
                         "O campo 'CDCLIENTE' declarado em cdsLocalEntrega não está nos dados."},
        MissingFieldCase{"without_NRINSJURCLIE", "NRINSJURCLIE", "",
                         "O campo 'NRINSJURCLIE' declarado em cdsLocalEntrega não está nos dados."},
        MissingFieldCase{"without_NMFANTCLIE", "NMFANTCLIE", "",
                         "O campo 'NMFANTCLIE' declarado em cdsLocalEntrega não está nos dados."},
        MissingFieldCase{"without_IDTPIJURCLIE", "IDTPIJURCLIE", "",
                         "O campo 'IDTPIJURCLIE' declarado em cdsLocalEntrega não está nos dados."},
        MissingFieldCase{"code_as_text", "", "NRLOCALENTRCLIENTE",
                         "O campo 'NRLOCALENTRCLIENTE' de cdsLocalEntrega espera o tipo float, e "
                         "os dados trazem string."}),
    [](const ::testing::TestParamInfo<MissingFieldCase> &info) {
        // GoogleTest builds the test's name from this, so each case name must be unique and use
        // only ASCII letters, digits and underscores.
        return std::string(info.param.name);
    });

TEST_F(BrokenServer, AnAnswerThatIsNoEnvelopeSaysSo)
{
    // A proxy's error page in place of the server.
    responder.answer(502, "<html><body>Bad Gateway</body></html>", "text/html");
    const std::string gateway = errorOf([&] { link.loadParamFilial(u"0001"_s); });
    EXPECT_EQ(gateway, "O servidor de aplicação em 127.0.0.1:" + std::to_string(responder.port()) +
                           " respondeu à chamada de GetParamFilial com o erro HTTP 502.");

    // A server of another kind answering 200 with text.
    responder.answer(200, "pong", "text/plain");
    // Here the HTTP status is fine and the body is at fault, so the message quotes the body
    // instead of naming the address and the status.
    EXPECT_EQ(errorOf([&] { link.loadParamFilial(u"0001"_s); }),
              "A resposta do servidor de aplicação não é um resultado válido: esperava um objeto "
              "JSON e veio \"pong\".");
    EXPECT_THROW(link.loadParamFilial(u"0001"_s), EServerError);
    // No call in this test brought a usable packet, so the dataset was never opened.
    EXPECT_FALSE(link.cdsParamFilial->Active());
}

TEST_F(BrokenServer, AnAnswerLaterThanTheReadTimeoutFailsWithoutARepeat)
{
    // A server that hangs: the settings' time-out (0.3 s) ends the wait, and the call, which
    // reached the server, is not sent again.
    Environment::current().setValue(Environment::ServerReadTimeoutKey, u"300"_s);
    // The answer itself is a good one, so only its delay can make the call fail.
    responder.answer(200, deliveryAnswer());
    // Five times the 300 ms time-out, which leaves a wide margin for the wait to end first.
    responder.delayAnswers(1500);
    EXPECT_EQ(errorOf([&] { link.loadLocalEntrega(clients); }),
              "A chamada de getLocalDeEntrega ao servidor de aplicação em 127.0.0.1:" +
                  std::to_string(responder.port()) + " falhou: o servidor não respondeu em 0,3 s.");
    // The setting was written after the link was built, so this also shows that it is taken up by
    // the time of the call.
    EXPECT_EQ(link.netMovePed->ReadTimeout(), 300);
    // A repeat of the timed-out call would count as a second post.
    EXPECT_EQ(responder.posts(), 1);
    EXPECT_FALSE(link.netMovePed->Connected()) << "the next call connects afresh";

    // The same link and the same answer now succeed, so the time-out left nothing behind that
    // blocks a later call.
    responder.delayAnswers(0);
    link.loadLocalEntrega(clients);
    EXPECT_EQ(link.cdsLocalEntrega->RecordCount(), 1);
}

} // namespace

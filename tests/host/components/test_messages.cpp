// The keyed message list (whole-key lookup, texts kept with their blanks) and MensErro, which
// shows its text and then raises the silent abort.
#include <components/MensErro.h>
#include <components/TMessages.h>

#include <support/MessageRecorder.h>
#include <vcl/Exceptions.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

using namespace Qt::StringLiterals;

namespace {

// Gives the accented messages as UTF-8 bytes, so that they compare with plain literals and print
// readably when a check fails.
std::string s(const QString &text)
{
    return text.toStdString();
}

// The screen's catalogue in its own order: every longer key stands before its prefix.
QStringList catalogue()
{
    // The order matters to the tests: a lookup that matched by prefix would meet CLIENTE before
    // CLIE and return "Cliente" for it. The INIENTREGA text ends in a blank, which must survive
    // the lookup.
    return {
        u"CLIENTE|Cliente"_s,
        u"PRODUTO|Produto"_s,
        u"VENDEDOR|Vendedor"_s,
        u"DTINI>DTFIN|Data do pedido inicial deve ser menor ou igual a data do pedido final."_s,
        u"DTINI|Data do pedido inicial deve ser informada."_s,
        u"DTFIN|Data do pedido final deve ser informada."_s,
        u"VEND|Não há vendedor cadastrado."_s,
        u"PROD|Não há produto cadastrado."_s,
        u"CLIE|Não há cliente cadastrado."_s,
        u"INIENTREGA>FINENTREGA|Data de entrega do pedido inicial deve ser menor ou igual a data "
        u"de entrega do pedido final. "_s,
        u"LCliente|Cliente deve ser informado."_s,
    };
}

// A key and the text it must give; an empty text stands for a key that is not in the catalogue.
struct MsgCase
{
    const char *name;
    QString key;
    QString text;
};

std::ostream &operator<<(std::ostream &out, const MsgCase &c)
{
    return out << c.name;
}

class MsgTable : public ::testing::TestWithParam<MsgCase>
{
};

TEST_P(MsgTable, FindsTheLineWithTheWholeKey)
{
    TMessages messages;
    messages.SetLines(catalogue());
    EXPECT_EQ(s(messages.Msg(GetParam().key)), s(GetParam().text));
}

// The absent rows each rule out a looser match: "lcliente" differs from LCliente only in case,
// "CLI" is just the beginning of real keys, and the empty key must not pick up some line by
// chance.
INSTANTIATE_TEST_SUITE_P(
    Keys, MsgTable,
    ::testing::Values(
        MsgCase{"CLIE_not_CLIENTE", u"CLIE"_s, u"Não há cliente cadastrado."_s},
        MsgCase{"CLIENTE", u"CLIENTE"_s, u"Cliente"_s},
        MsgCase{"VEND_not_VENDEDOR", u"VEND"_s, u"Não há vendedor cadastrado."_s},
        MsgCase{"VENDEDOR", u"VENDEDOR"_s, u"Vendedor"_s},
        MsgCase{"PROD_not_PRODUTO", u"PROD"_s, u"Não há produto cadastrado."_s},
        MsgCase{"DTINI_not_DTINI_DTFIN", u"DTINI"_s,
                u"Data do pedido inicial deve ser informada."_s},
        MsgCase{"DTINI_DTFIN", u"DTINI>DTFIN"_s,
                u"Data do pedido inicial deve ser menor ou igual a data do pedido final."_s},
        MsgCase{"closing_blank_kept", u"INIENTREGA>FINENTREGA"_s,
                u"Data de entrega do pedido inicial deve ser menor ou igual a data de entrega do "
                u"pedido final. "_s},
        MsgCase{"case_matters", u"lcliente"_s, u""_s},
        MsgCase{"prefix_of_a_key_is_absent", u"CLI"_s, u""_s},
        MsgCase{"absent_key", u"NADA"_s, u""_s},
        MsgCase{"empty_key", u""_s, u""_s}),
    [](const ::testing::TestParamInfo<MsgCase> &info) { return std::string(info.param.name); });

TEST(TMessages, TextRunsToTheEndAndLinesWithoutBarHaveNoKey)
{
    TMessages messages;
    // Each line is an edge case: no bar at all, a key with empty text, blanks around key and text,
    // a second bar inside the text, and a key that appears twice.
    messages.SetLines({u"SEM BARRA"_s, u"VAZIO|"_s, u"  ESP|  dentro  "_s, u"A|um|dois"_s,
                       u"A|segundo"_s});
    // The line without a bar is still kept in the list, although no key reaches it.
    EXPECT_EQ(messages.Lines().size(), 5);
    EXPECT_FALSE(messages.Contains(u"SEM BARRA"_s));
    EXPECT_TRUE(messages.Contains(u"VAZIO"_s));
    // Msg gives empty text both for this key and for an absent one; only Contains tells the two
    // apart.
    EXPECT_EQ(s(messages.Msg(u"VAZIO"_s)), "");
    EXPECT_EQ(s(messages.Msg(u"  ESP"_s)), "  dentro  "); // the key is not trimmed either
    EXPECT_FALSE(messages.Contains(u"ESP"_s));
    EXPECT_EQ(s(messages.Msg(u"A"_s)), "um|dois"); // the first '|' ends the key; first line wins

    // Setting the lines again replaces the list and its keys instead of adding to them, so VAZIO
    // is gone afterwards.
    messages.SetLines({u"A|novo"_s});
    EXPECT_EQ(s(messages.Msg(u"A"_s)), "novo");
    EXPECT_FALSE(messages.Contains(u"VAZIO"_s));
}

TEST(MensErro, ShowsTheErrorThenRaisesTheSilentAbort)
{
    // Records what MensErro shows, so the test can check the text and kind after the exception has
    // left the call.
    MessageRecorder recorder;
    EXPECT_THROW(MensErro(u"Filial deve ser informada."_s, true), EAbort);
    // Fatal, because the next lines index into the list. One entry proves that the message was
    // shown before the abort was raised.
    ASSERT_EQ(recorder.messages.size(), 1u);
    EXPECT_EQ(recorder.messages[0].kind, TMsgKind::Error);
    EXPECT_EQ(s(recorder.messages[0].text), "Filial deve ser informada.");

    // Without the abort it only shows.
    EXPECT_NO_THROW(MensErro(u"Aviso "_s, false));
    // The recorder keeps adding, so the second message stands at index 1. Its closing blank must
    // arrive untrimmed.
    ASSERT_EQ(recorder.messages.size(), 2u);
    EXPECT_EQ(s(recorder.messages[1].text), "Aviso ");
}

} // namespace

// The keyed messages: the whole list as the screen holds it, whole-key lookups, and texts that
// the Windows-1252 code page can carry.
#include "support/ScreenFixture.h"

#include "screen/message_catalogue.h"

#include <components/TMessages.h>
#include <vcl/Windows1252.h>

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

using namespace Qt::StringLiterals;

namespace {
// Tells whether the whole text has a place in the code page. The converted bytes are thrown away,
// since what matters is the flag that toWindows1252 sets.
bool encodable(const QString &text)
{
    bool ok = false;
    toWindows1252(text, &ok);
    return ok;
}
} // namespace

TEST(MessageCatalogue, ThirtyOneLinesInOrderWithUniqueKeys)
{
    const QStringList lines = movPedMessageLines();
    // Fatal, because first() and last() below must not run on an empty list.
    ASSERT_EQ(lines.size(), 31);
    EXPECT_EQ(lines.first(), u"Arq_Rel_Err|O arquivo contendo a definição do relatório de código '%s' não foi encontrado no diretório '%s'."_s);
    EXPECT_EQ(lines.last(), u"Lista_LocalEntrega|Local de entrega deve ser informado."_s);
    QStringList keys;
    for (const QString &line : lines) {
        // With exactly one bar in a line, section 0 is the complete key and the rest is the text.
        EXPECT_EQ(line.count(u'|'), 1) << line.toStdString();
        keys << line.section(u'|', 0, 0);
    }
    // removeDuplicates returns how many entries it took out and shortens the list in place, so the
    // zero-based positions below hold as long as it returns 0.
    EXPECT_EQ(keys.removeDuplicates(), 0);
    EXPECT_EQ(keys.indexOf(u"DTINI>DTFIN"_s), 8);
    EXPECT_EQ(keys.indexOf(u"INIENTREGA>FINENTREGA"_s), 23);
}

struct LookupRow
{
    // Both fields are UTF-8 and are decoded with fromUtf8 before use, which the accented texts
    // need.
    const char *key;
    const char *text;
};

void PrintTo(const LookupRow &c, std::ostream *os)
{
    *os << c.key;
}

class CatalogueLookup : public ScreenFixture, public ::testing::WithParamInterface<LookupRow>
{
};

// Some keys begin with another key: CLIE and CLIENTE, DTINI and DTINI>DTFIN. A lookup that stopped
// at a matching prefix would return the wrong text for one of them.
TEST_P(CatalogueLookup, MatchesTheWholeKey)
{
    EXPECT_EQ(screen->msgPadrao->Msg(QString::fromUtf8(GetParam().key)),
              QString::fromUtf8(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(
    Keys, CatalogueLookup,
    ::testing::Values(LookupRow{"CLIE", "Não há cliente cadastrado."},
                      LookupRow{"CLIENTE", "Cliente"},
                      LookupRow{"VEND", "Não há vendedor cadastrado."},
                      LookupRow{"PROD", "Não há produto cadastrado."},
                      LookupRow{"DTINI", "Data do pedido inicial deve ser informada."},
                      LookupRow{"DTINI>DTFIN", "Data do pedido inicial deve ser menor ou igual a data do pedido final."},
                      LookupRow{"INIENTREGA>FINENTREGA", "Data de entrega do pedido inicial deve ser menor ou igual a data de entrega do pedido final. "},
                      LookupRow{"DATA_INVALIDA", "não é uma data válida."},
                      LookupRow{"Lista_LocalEntrega", "Local de entrega deve ser informado."}),
    [](const auto &info) {
        // GoogleTest accepts letters, digits and underscores in these names, so DTINI>DTFIN
        // becomes DTINI_DTFIN.
        std::string name = info.param.key;
        std::replace(name.begin(), name.end(), '>', '_');
        return name;
    });

TEST_F(ScreenFixture, EveryTextTheScreenShowsFitsWindows1252)
{
    // Catalogue lines are checked whole, key included, together with the caption and the texts of
    // the child widgets.
    QStringList texts = movPedMessageLines();
    texts << screen->Caption();
    for (QWidget *w : screen->findChildren<QWidget *>()) {
        if (auto *b = qobject_cast<QAbstractButton *>(w))
            texts << b->text() << b->toolTip();
        else if (auto *g = qobject_cast<QGroupBox *>(w))
            texts << g->title();
        else if (auto *l = qobject_cast<QLabel *>(w))
            texts << l->text();
        else if (auto *e = qobject_cast<QLineEdit *>(w))
            texts << e->text();
    }
    for (const QString &t : texts)
        EXPECT_TRUE(encodable(t)) << t.toStdString();
    EXPECT_FALSE(encodable(u"→"_s)); // the check itself can fail
}

// The validators against the real demo database: their messages by key, where the focus goes
// (before or after the message), what they write back, and errors passing through.
#include "DemoData.h"
#include "support/ScreenFixture.h"

#include <components/TDateEditPlus.h>
#include <components/TMessages.h>
#include <vcl/Exceptions.h>
#include <vcl/TConnectionParams.h>
#include <vcl/TEdit.h>
#include <vcl/TMaskEdit.h>
#include <vcl/TRadioButton.h>

#include <ostream>

using namespace Qt::StringLiterals;
using namespace Cli_omv07230;

namespace {

// Each test starts with the focus on rbtOrdNao, so it can tell a moved focus from an untouched one
// by the widget's name alone. The order of focus and message is read from two moments:
// focusedAtShow is the focus while the message is presented, and focused() is the focus once the
// validator has ended.
class Validators : public ScreenFixture
{
protected:
    void SetUp() override
    {
        ScreenFixture::SetUp();
        // Codes typed as stored: no picture on the product edits.
        screen->medProdIni->SetEditMask(QString());
        screen->medProdFinal->SetEditMask(QString());
        screen->rbtOrdNao->SetFocus(); // a control no validator touches
        // The recorder is a member, so it is installed before SetUp runs and also catches what the
        // base set-up shows. Such a message fails the test here, because failureOf clears the
        // recorder before each check and would lose it.
        for (const auto &m : recorder.messages)
            ADD_FAILURE() << "unexpected message: " << m.text.toStdString();
    }

    // Runs a validator and returns what it showed; the abort is expected when a text is given.
    template<class Check>
    QString failureOf(Check &&check)
    {
        // Drops the messages of earlier calls, so that lastText() and messages.back() can only
        // speak of this check.
        recorder.clear();
        try {
            check();
        } catch (const EAbort &) {
            // A text is returned only when the check ended in EAbort; a check that returns
            // normally gives an empty string. Other kinds of exception are not caught here and
            // fail the test that called.
            return recorder.lastText();
        }
        return {};
    }

    QString focused() const
    {
        // The same reading MessageRecorder takes when a message is shown, so the two can be
        // compared. No focused widget gives an empty name.
        QWidget *w = QApplication::focusWidget();
        return w ? w->objectName() : QString();
    }

    QString leafProduct() const
    {
        // The ordering makes the choice repeatable. The test that uses the code asserts first that
        // it is not empty.
        return demoValue(u"SELECT CDARVPROD FROM PRODUTO WHERE CDNVPRODUTO = '3' ORDER BY CDARVPROD LIMIT 1"_s);
    }

    // Installs its presenter on construction and puts the previous one back on destruction. As a
    // member of the derived fixture it is destroyed before the ScreenFixture base.
    MessageRecorder recorder;
};

} // namespace

TEST_F(Validators, BranchRequiredOnlyWhenObligatory)
{
    screen->edtCdFilial->Clear();
    EXPECT_EQ(failureOf([&] { screen->Vd_CdFilial(false); }), QString());
    EXPECT_EQ(focused(), u"rbtOrdNao"_s);
    // The same empty edit as above, so the flag alone decides between passing and failing.
    EXPECT_EQ(failureOf([&] { screen->Vd_CdFilial(true); }), u"Filial deve ser informada."_s);
    EXPECT_EQ(recorder.messages.back().focusedAtShow, u"rbtOrdNao"_s) << "focus moves after the message";
    EXPECT_EQ(focused(), u"edtCdFilial"_s);
}

TEST_F(Validators, BranchIsAdjustedLookedUpAndNamed)
{
    const QString code = demoValue(u"SELECT CDFILIAL FROM FILIAL ORDER BY CDFILIAL LIMIT 1"_s);
    // Sorted and limited like the query for the code, so the name belongs to the same branch.
    const QString name = demoValue(u"SELECT NMFILIAL FROM FILIAL ORDER BY CDFILIAL LIMIT 1"_s);
    ASSERT_FALSE(code.isEmpty());
    QString shortCode = code;
    // Strips the leading zeros but leaves at least one character: "0001" becomes "1", and "0000"
    // would become "0" rather than an empty text, which would test the missing code instead.
    while (shortCode.startsWith(u'0') && shortCode.size() > 1)
        shortCode.remove(0, 1);
    screen->edtCdFilial->SetText(shortCode);
    EXPECT_EQ(failureOf([&] { screen->Vd_CdFilial(true); }), QString());
    // The edit must hold the stored form again, although the short one was typed.
    EXPECT_EQ(screen->edtCdFilial->Text(), code);
    EXPECT_EQ(screen->edtNmFilial->Text(), name.toUpper()) << "the name edit shows upper case";
}

TEST_F(Validators, UnknownBranchFailsAndKeepsTheAdjustedCode)
{
    screen->edtCdFilial->SetText(u"987"_s);
    // Passing false excuses only an empty code; one that was typed must still exist.
    EXPECT_EQ(failureOf([&] { screen->Vd_CdFilial(false); }), u"Filial não cadastrada."_s);
    // "987" has been filled up to four characters, and the failed lookup does not bring back the
    // typed form.
    EXPECT_EQ(screen->edtCdFilial->Text(), u"0987"_s);
    EXPECT_EQ(focused(), u"edtCdFilial"_s);
    EXPECT_TRUE(screen->edtNmFilial->Text().isEmpty());
}

TEST_F(Validators, DatabaseErrorPassesThroughWithTheFocusMoved)
{
    TConnectionParams broken;
    broken.driver = u"QSQLITE"_s;
    // SQLite creates a missing file but not a missing directory, so opening this database has to
    // fail.
    broken.databaseName = u"/nonexistent-dir/none.db"_s;
    dataModule->Configure(broken);
    // The edit is filled so that the validator gets past the check for a missing code and reaches
    // the database.
    screen->edtCdFilial->SetText(u"0001"_s);
    EXPECT_THROW(screen->Vd_CdFilial(true), EDatabaseError);
    EXPECT_EQ(focused(), u"edtCdFilial"_s);
}

TEST_F(Validators, MovementMissingKeepsTheFocus)
{
    screen->rbtLancamento->SetChecked(false);
    EXPECT_EQ(failureOf([&] { screen->Vd_Movimento(); }), u"Movimento deve ser informado."_s);
    // Unlike the branch and product validators, this one reports the missing value without moving
    // the focus, even after the message.
    EXPECT_EQ(focused(), u"rbtOrdNao"_s);
    screen->rbtParcialmente->SetChecked(true);
    EXPECT_EQ(failureOf([&] { screen->Vd_Movimento(); }), QString());
}

struct RequiredCase
{
    const char *name;
    bool initial; // medProdIni, else medProdFinal
    bool obrigatorio;
    const char *message; // empty: passes, and the focus stays
};

// GoogleTest finds this function through the namespace of the argument's type, so it has to stay
// in the same namespace as the struct. Without it a failing case would be printed as raw bytes.
void PrintTo(const RequiredCase &c, std::ostream *os)
{
    *os << c.name;
}

// Built on Validators, so the set-up, with its cleared pictures and starting focus, runs anew for
// each case.
class ProductRequired : public Validators, public ::testing::WithParamInterface<RequiredCase>
{
};

// An empty product edit: the message names the edit, and the focus moves to it after the message.
TEST_P(ProductRequired, EmptyCodeFailsOnlyWhenObligatory)
{
    const RequiredCase &c = GetParam();
    TMaskEdit *edit = c.initial ? screen->medProdIni : screen->medProdFinal;
    edit->Clear();
    // An assertion that ends the test, since messages.back() below needs a recorded message. For
    // the passing cases the expected text is empty and failureOf returns a null QString; the two
    // compare equal.
    ASSERT_EQ(failureOf([&] { screen->Vd_Produto(c.obrigatorio, edit); }), QString::fromUtf8(c.message));
    if (*c.message) {
        EXPECT_EQ(recorder.messages.back().focusedAtShow, u"rbtOrdNao"_s) << "the message first";
        EXPECT_EQ(focused(), edit->objectName()) << "then the focus";
    } else {
        EXPECT_EQ(focused(), u"rbtOrdNao"_s);
    }
}

// The last argument turns each case's name into the end of the test name, so the names must be
// unique and free of blanks and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Edits, ProductRequired,
    ::testing::Values(RequiredCase{"Initial", true, true, "Produto inicial deve ser informado."},
                      RequiredCase{"Final", false, true, "Produto final deve ser informado."},
                      RequiredCase{"InitialOnExit", true, false, ""},
                      RequiredCase{"FinalOnExit", false, false, ""}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(Validators, RegisteredProductFillsItsName)
{
    const QString code = leafProduct();
    ASSERT_FALSE(code.isEmpty());
    // Should several rows share the code, the one with the lowest CDPRODUTO supplies the expected
    // name.
    const QString name = demoValue(u"SELECT NMPRODUTO FROM PRODUTO WHERE CDARVPROD = '%1' ORDER BY CDPRODUTO LIMIT 1"_s.arg(code));
    screen->medProdFinal->SetText(code);
    EXPECT_EQ(failureOf([&] { screen->Vd_Produto(true, screen->medProdFinal); }), QString());
    EXPECT_EQ(screen->edtNmProdFim->Text(), name);
    // Only the name beside the validated edit is filled, which shows that the validator picks its
    // target from the edit it is given.
    EXPECT_TRUE(screen->edtNmProdIni->Text().isEmpty());
}

TEST_F(Validators, UnregisteredProductShowsTheLookupMessageThenFocusesTheEdit)
{
    screen->medProdIni->SetText(u"ZZZZZZ"_s);
    const QString shown = failureOf([&] { screen->Vd_Produto(false, screen->medProdIni); });
    // Only the presence of a message is checked, so its wording can change without breaking this
    // test.
    EXPECT_FALSE(shown.isEmpty());
    EXPECT_EQ(recorder.messages.back().focusedAtShow, u"rbtOrdNao"_s);
    EXPECT_EQ(focused(), u"medProdIni"_s);
}

struct RangeCase
{
    const char *name;
    const char *initial;
    const char *final;
    bool fails;
};

void PrintTo(const RangeCase &c, std::ostream *os)
{
    *os << c.name;
}

// Both edits are set directly and only Vd_Intervalo is called, so the texts need not be registered
// products.
class ProductRange : public Validators, public ::testing::WithParamInterface<RangeCase>
{
};

TEST_P(ProductRange, ComparesTheTextsOrdinally)
{
    const RangeCase &c = GetParam();
    screen->medProdIni->SetText(QString::fromUtf8(c.initial));
    screen->medProdFinal->SetText(QString::fromUtf8(c.final));
    const QString shown = failureOf([&] { screen->Vd_Intervalo(); });
    if (c.fails) {
        ASSERT_EQ(shown, u"Produto inicial deve ser menor ou igual ao produto final."_s);
        // The reverse of the order in ProductRequired: here the focus is already on the initial
        // edit while the message is shown.
        EXPECT_EQ(recorder.messages.back().focusedAtShow, u"medProdIni"_s) << "focus first";
    } else {
        EXPECT_EQ(shown, QString());
    }
}

// The texts are compared character by character, not as numbers: "9" comes after "10" because '9'
// is above '1'. "10" passes against "101" as its prefix, and "a" (0x61) fails against "B" (0x42),
// which a comparison ignoring case would accept. An empty text comes before any other. The last
// two cases tell byte order from Unicode order, where "é" (U+00E9) would come before "€" (U+20AC)
// and both results would turn round.
INSTANTIATE_TEST_SUITE_P(Texts, ProductRange,
                         ::testing::Values(RangeCase{"NineAfterTen", "9", "10", true},
                                           RangeCase{"Equal", "101", "101", false},
                                           RangeCase{"PrefixFirst", "10", "101", false},
                                           RangeCase{"CaseSensitive", "a", "B", true},
                                           RangeCase{"InitialEmpty", "", "5", false},
                                           RangeCase{"FinalEmpty", "5", "", true},
                                           // Windows-1252 bytes: "€" is 0x80, "é" 0xE9
                                           RangeCase{"EuroBeforeEAcute", "€", "é", false},
                                           RangeCase{"EAcuteAfterEuro", "é", "€", true}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(Validators, ListsCheckClientsThenDeliveryThenSellers)
{
    stCliente.clear();
    stLocalEntrega.clear();
    stVendedor.clear();
    // All three lists are chosen and empty at once, so each message below shows which one is
    // checked first. Filling that list uncovers the next message.
    screen->rbtLCliente->SetChecked(true);
    screen->habilitaLocalEntrega(true);
    screen->rbtListaLocalEntrCli->SetChecked(true);
    screen->rbtLVendedor->SetChecked(true);
    EXPECT_EQ(failureOf([&] { screen->Vd_Lista(); }), u"Cliente deve ser informado."_s);
    EXPECT_EQ(recorder.messages.back().focusedAtShow, u"rbtLCliente"_s);
    stCliente = u",1,"_s;
    EXPECT_EQ(failureOf([&] { screen->Vd_Lista(); }), u"Local de entrega deve ser informado."_s);
    EXPECT_EQ(recorder.messages.back().focusedAtShow, u"rbtListaLocalEntrCli"_s);
    stLocalEntrega = u",2,"_s;
    EXPECT_EQ(failureOf([&] { screen->Vd_Lista(); }), u"Vendedor deve ser informado."_s);
    EXPECT_EQ(recorder.messages.back().focusedAtShow, u"rbtLVendedor"_s);
    // A list of blanks counts as missing, just like an empty one.
    stVendedor = u"   "_s;
    EXPECT_EQ(failureOf([&] { screen->Vd_Lista(); }), u"Vendedor deve ser informado."_s);
    stVendedor = u",9,"_s;
    EXPECT_EQ(failureOf([&] { screen->Vd_Lista(); }), QString());
    screen->rbtTVendedor->SetChecked(true);
    stVendedor.clear();
    EXPECT_EQ(failureOf([&] { screen->Vd_Lista(); }), QString()) << "a list counts only while chosen";
}

struct DateCase
{
    const char *name;
    bool delivery;
    const char *initial;
    const char *final;
    const char *message; // empty: passes
    // Name of the widget that has the focus while the message is shown; empty and unread for
    // passing cases.
    const char *focus;
};

void PrintTo(const DateCase &c, std::ostream *os)
{
    *os << c.name;
}

class DateRanges : public Validators, public ::testing::WithParamInterface<DateCase>
{
};

TEST_P(DateRanges, BothEmptyOrBothFilledInOrder)
{
    const DateCase &c = GetParam();
    TDateEditPlus *from = c.delivery ? screen->depEntregaDe : screen->depDe;
    TDateEditPlus *to = c.delivery ? screen->depEntregaAte : screen->depAte;
    from->SetText(QString::fromLatin1(c.initial));
    to->SetText(QString::fromLatin1(c.final));
    const QString shown = failureOf([&] {
        if (c.delivery)
            screen->Vd_DtEntregaPed();
        else
            screen->Vd_DtPedido();
    });
    // Stops the test on a wrong text, because the focus check below reads the last recorded
    // message.
    ASSERT_EQ(shown, QString::fromUtf8(c.message));
    if (*c.message) {
        EXPECT_EQ(recorder.messages.back().focusedAtShow, QString::fromLatin1(c.focus));
    }
}

// The dates are day/month/year, and the pairs across a month's end tell dates from texts:
// "01/02/2025" is below "31/01/2025" as text but is the later day, so it must fail, and the
// reverse pair must pass. Texts are compared exactly, including the blank that ends the delivery
// message. In the wrong-order cases the focus goes to the first edit, even when it is the second
// date that cannot be read.
INSTANTIATE_TEST_SUITE_P(
    Pairs, DateRanges,
    ::testing::Values(
        DateCase{"OrderBothEmpty", false, "", "", "", ""},
        DateCase{"OrderSameDay", false, "05/01/2024", "05/01/2024", "", ""},
        DateCase{"OrderStartMissing", false, "", "05/01/2024", "Data do pedido inicial deve ser informada.", "depDe"},
        DateCase{"OrderEndMissing", false, "05/01/2024", "", "Data do pedido final deve ser informada.", "depAte"},
        DateCase{"OrderWrongOrder", false, "06/01/2024", "05/01/2024", "Data do pedido inicial deve ser menor ou igual a data do pedido final.", "depDe"},
        DateCase{"DeliveryStartMissing", true, "", "05/01/2024", "Data de entrega do pedido inicial deve ser informada.", "depEntregaDe"},
        DateCase{"DeliveryEndMissing", true, "05/01/2024", "", "Data de entrega do pedido final deve ser informada.", "depEntregaAte"},
        DateCase{"DeliveryWrongOrderKeepsTheClosingBlank", true, "01/02/2025", "31/01/2025", "Data de entrega do pedido inicial deve ser menor ou igual a data de entrega do pedido final. ", "depEntregaDe"},
        DateCase{"DeliveryInOrder", true, "31/01/2025", "01/02/2025", "", ""},
        // A date that cannot be read leaves a pair that cannot be ordered: the wrong-order key.
        DateCase{"OrderStartUnreadable", false, "31/02/2024", "05/01/2024", "Data do pedido inicial deve ser menor ou igual a data do pedido final.", "depDe"},
        DateCase{"OrderEndUnreadable", false, "05/01/2024", "05/13/2024", "Data do pedido inicial deve ser menor ou igual a data do pedido final.", "depDe"},
        DateCase{"OrderStartHalfTyped", false, "05/01/", "06/01/2024", "Data do pedido inicial deve ser menor ou igual a data do pedido final.", "depDe"},
        DateCase{"DeliveryEndUnreadable", true, "31/01/2025", "00/02/2025", "Data de entrega do pedido inicial deve ser menor ou igual a data de entrega do pedido final. ", "depEntregaDe"}),
    [](const auto &info) { return std::string(info.param.name); });

// The report-action gate: the focused field is committed first, then the validators run in their
// fixed order and the first failure ends the action; the base action runs only when all pass.
#include "DemoData.h"
#include "support/ScreenFixture.h"
#include "support/TextInsertion.h"

#include <reportbase/ReportActions.h>

#include <components/TDateEditPlus.h>
#include <vcl/TEdit.h>
#include <vcl/TMaskEdit.h>
#include <vcl/TRadioButton.h>
#include <vcl/TSpeedButton.h>

using namespace Qt::StringLiterals;
using namespace Cli_omv07230;

namespace {

class ReportGate : public ScreenFixture
{
protected:
    void SetUp() override
    {
        ScreenFixture::SetUp();
        screen->medProdIni->SetEditMask(QString());
        screen->medProdFinal->SetEditMask(QString());
        stCliente.clear();
        stVendedor.clear();
        stLocalEntrega.clear();
        // Report edit with no report chosen asks the new report's title: recorded, then cancelled.
        screen->reportActions()->askTitle = [this](const QString &, const QString &prompt) {
            recorder.messages.push_back({TMsgKind::Information, prompt, QString()});
            return std::optional<QString>();
        };
    }

    // Valid filters throughout: a real branch and a real product range.
    void fillValid()
    {
        screen->edtCdFilial->SetText(demoValue(u"SELECT CDFILIAL FROM FILIAL ORDER BY CDFILIAL LIMIT 1"_s));
        screen->medProdIni->SetText(demoValue(u"SELECT MIN(CDARVPROD) FROM PRODUTO WHERE CDNVPRODUTO = '3'"_s));
        screen->medProdFinal->SetText(demoValue(u"SELECT MAX(CDARVPROD) FROM PRODUTO WHERE CDNVPRODUTO = '3'"_s));
    }

    // Presses a report button as the user would: a click that takes no focus.
    void press(TSpeedButton *button)
    {
        recorder.clear();
        QTest::mouseClick(button, Qt::LeftButton);
    }

    QStringList shownTexts() const
    {
        QStringList texts;
        for (const ShownMessage &m : recorder.messages)
            texts << m.text;
        return texts;
    }

    // The base screen answers a report action that passed the gate once: with an information
    // (an action not built yet, or report edit asking a new report's title), or, for the actions that run a report, without stored
    // definitions, by saying that the chosen report's file is not there.
    bool reachedBase() const
    {
        return recorder.messages.size() == 1 &&
               (recorder.messages[0].kind == TMsgKind::Information ||
                recorder.messages[0].text.startsWith(
                    u"O arquivo contendo a definição do relatório"_s));
    }

    MessageRecorder recorder;
};

} // namespace

TEST_F(ReportGate, ValidFiltersReachTheBaseActionForEveryButton)
{
    fillValid();
    for (TSpeedButton *b : {screen->sbtPrint, screen->sbtPreview, screen->sbtSalvarComo,
                            screen->sbtReportEdit}) {
        press(b);
        EXPECT_TRUE(reachedBase()) << b->objectName().toStdString() << ": "
                                   << shownTexts().join(u" | "_s).toStdString();
    }
}

TEST_F(ReportGate, FirstFailingValidatorWinsAndNothingAfterItRuns)
{
    screen->rbtOrdNao->SetFocus();
    screen->edtCdFilial->Clear();
    screen->rbtLancamento->SetChecked(false);
    press(screen->sbtPrint);
    EXPECT_EQ(shownTexts(), QStringList{u"Filial deve ser informada."_s});
    EXPECT_TRUE(screen->edtCdFilial->Focused());

    fillValid();
    screen->rbtOrdNao->SetFocus();
    press(screen->sbtPreview);
    EXPECT_EQ(shownTexts(), QStringList{u"Movimento deve ser informado."_s});

    screen->rbtConfirmacao->SetChecked(true);
    screen->medProdFinal->Clear();
    screen->depDe->SetText(u"05/01/2024"_s);
    press(screen->sbtSalvarComo);
    EXPECT_EQ(shownTexts(), QStringList{u"Produto final deve ser informado."_s});
}

TEST_F(ReportGate, CommitRunsOnlyTheFocusedFieldsExitHandler)
{
    fillValid();
    screen->depAte->SetFocus();
    screen->edtCdFilial->SetText(u"987"_s); // unregistered, but not focused
    screen->depAte->SetText(u"31/02/2024"_s);
    press(screen->sbtPreview);
    ASSERT_FALSE(recorder.messages.empty());
    EXPECT_TRUE(recorder.messages.front().text.contains(u"31/02/2024"_s))
        << recorder.messages.front().text.toStdString();
    EXPECT_FALSE(shownTexts().contains(u"Filial não cadastrada."_s));
}

TEST_F(ReportGate, UnregisteredFocusedProductStopsThePrintAtTheCommit)
{
    fillValid();
    screen->rbtLancamento->SetChecked(false); // a later validator would complain
    screen->medProdFinal->SetFocus();
    screen->medProdFinal->SetText(u"ZZZZZZ"_s);
    press(screen->sbtPrint);
    ASSERT_EQ(recorder.messages.size(), 1u) << shownTexts().join(u" | "_s).toStdString();
    EXPECT_NE(recorder.messages[0].text, u"Movimento deve ser informado."_s);
    EXPECT_TRUE(screen->medProdFinal->Focused());
}

TEST_F(ReportGate, ReportEditNeedsOnlyAValidBranch)
{
    fillValid();
    screen->medProdIni->SetText(u"9"_s);
    screen->medProdFinal->SetText(u"10"_s);
    screen->depDe->SetText(u"05/01/2024"_s);
    screen->rbtLCliente->SetChecked(true);
    screen->rbtOrdNao->SetFocus();
    press(screen->sbtReportEdit);
    EXPECT_TRUE(reachedBase()) << shownTexts().join(u" | "_s).toStdString();

    screen->edtCdFilial->Clear();
    press(screen->sbtReportEdit);
    EXPECT_EQ(shownTexts(), QStringList{u"Filial deve ser informada."_s});
}

struct KeyCase
{
    const char *name;
    const char *typed;
    const char *shown;
};

void PrintTo(const KeyCase &c, std::ostream *os)
{
    *os << c.name;
}

class BranchKeyFilter : public ReportGate, public ::testing::WithParamInterface<KeyCase>
{
};

TEST_P(BranchKeyFilter, KeepsOnlyTheAllowedCharacters)
{
    screen->edtCdFilial->Clear();
    screen->edtCdFilial->SetFocus();
    QTest::keyClicks(screen->edtCdFilial, QString::fromUtf8(GetParam().typed));
    EXPECT_EQ(screen->edtCdFilial->Text(), QString::fromUtf8(GetParam().shown));
}

INSTANTIATE_TEST_SUITE_P(Characters, BranchKeyFilter,
                         ::testing::Values(KeyCase{"Digits", "09", "09"},
                                           KeyCase{"LettersUpperCased", "aZ", "AZ"},
                                           KeyCase{"PercentAmpersandApostropheParen", "%&'(", "%&'("},
                                           KeyCase{"MinusBlankStarIgnored", "1- *2", "12"},
                                           KeyCase{"ParenCloseAndHashIgnored", ")#1", "1"}),
                         [](const auto &info) { return std::string(info.param.name); });

struct PasteCase
{
    Insertion how;
    const char *landed; // what edtCdFilial then holds
};

void PrintTo(const PasteCase &c, std::ostream *os)
{
    *os << insertionName(c.how);
}

class BranchPasteFilter : public ReportGate, public ::testing::WithParamInterface<PasteCase>
{
};

// Ctrl+V reaches the key filter as its control character, which the filter drops, so nothing is
// pasted; every other way in passes the text through the filter a character at a time.
TEST_P(BranchPasteFilter, PastedTextPassesTheKeyFilter)
{
    screen->edtCdFilial->Clear();
    screen->edtCdFilial->SetFocus();
    ASSERT_TRUE(insertText(screen->edtCdFilial, GetParam().how, u"a-*b"_s));
    EXPECT_EQ(screen->edtCdFilial->Text(), QString::fromUtf8(GetParam().landed));
}

INSTANTIATE_TEST_SUITE_P(Ways, BranchPasteFilter,
                         ::testing::Values(PasteCase{Insertion::CtrlV, ""},
                                           PasteCase{Insertion::ShiftInsert, "AB"},
                                           PasteCase{Insertion::ContextMenu, "AB"},
                                           PasteCase{Insertion::Drop, "AB"},
                                           PasteCase{Insertion::InputMethod, "AB"}),
                         [](const auto &info) { return std::string(insertionName(info.param.how)); });

TEST_F(ReportGate, LeavingAFieldValidatesIt)
{
    screen->edtCdFilial->SetFocus();
    screen->edtCdFilial->SetText(u"987"_s);
    recorder.clear();
    screen->rbtLancamento->SetFocus(); // Tab away
    EXPECT_EQ(shownTexts(), QStringList{u"Filial não cadastrada."_s});
    EXPECT_TRUE(screen->edtCdFilial->Focused()) << "the focus goes back to the field";
}

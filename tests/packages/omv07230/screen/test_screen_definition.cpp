// The screen as defined: properties, inherited settings, captions, initial state, appearance and
// tab order. Every control's place and size, and the boxes' captions, are kept in the golden file
// (golden/omv07230-definition.txt, test_screen_definition_golden.cpp).
#include "support/ScreenFixture.h"

#include <pickers/TBtnPesquisa.h>
#include <components/TButtonFlat.h>
#include <components/TDateEditPlus.h>
#include <components/TMessages.h>
#include <vcl/TClientDataSet.h>
#include <vcl/TComboBox.h>
#include <vcl/TEdit.h>
#include <vcl/TGroupBox.h>
#include <vcl/TLabel.h>
#include <vcl/TMaskEdit.h>
#include <vcl/TPanel.h>
#include <vcl/TRadioButton.h>

#include <QAbstractButton>

using namespace Qt::StringLiterals;

using ScreenDefinition = ScreenFixture;

TEST_F(ScreenDefinition, ScreenProperties)
{
    EXPECT_EQ(screen->Caption(), u"Movimentação de Pedidos"_s);
    EXPECT_EQ(screen->FormStyle(), fsMDIChild);
    EXPECT_EQ(screen->BorderStyle(), bsSingle);
    // Equal limits are how a fixed size shows in Qt; bsSingle above is only the property's value.
    EXPECT_EQ(screen->minimumSize(), screen->maximumSize()) << "the user cannot resize it";
    EXPECT_EQ(screen->HelpFile(), u"OMVHelp.hlp"_s);
    EXPECT_EQ(screen->HelpContext(), 12207230);
    // The form must really sit in an MDI area, which the FormStyle value alone does not prove.
    EXPECT_NE(screen->mdiSubWindow(), nullptr);
    EXPECT_EQ(screen->lblCodTela->Caption(), u"OMV07230"_s);
    EXPECT_EQ(screen->lblCodRel->Caption(), u"Omv072"_s);
    EXPECT_FALSE(screen->lblCodRel->AutoSize());
    // Looked up by name, so the index's position among the definitions is free. The ASSERT below
    // protects the reads through the pointer.
    const TIndexDef *index = screen->cdsConfigThreads->IndexDefs().Find(u"idxCdRelatCfThr"_s);
    ASSERT_NE(index, nullptr);
    EXPECT_EQ(index->fields, u"CDRELATCFTHR"_s);
    // Tests one flag of the set; other options may be present as well.
    EXPECT_TRUE(index->options & ixDescending);
    EXPECT_EQ(screen->msgPadrao->Lines().size(), 31);
}

// Checks the state right after opening, before any input: which choice each box starts with, what
// is disabled, and which fields are already filled.
TEST_F(ScreenDefinition, InitialCheckedButtonsAndDisabledControls)
{
    // One button per box. rbtTLocalEntrCli is checked here although it is disabled further down:
    // its choice is kept while its box is off.
    for (TRadioButton *r : {screen->rbtLancamento, screen->rbtTCliente, screen->rbtTLocalEntrCli,
                            screen->rbtOrdNao, screen->rbtTVendedor})
        EXPECT_TRUE(r->Checked()) << r->Name().toStdString();
    // The remaining choices of the same boxes. Sim carries no prefix but is the counterpart of
    // rbtOrdNao, as their captions "Sim" and "Não" show.
    for (TRadioButton *r : {screen->rbtConfirmacao, screen->rbtAprovacao, screen->rbtLiquidacao,
                            screen->rbtCancelamento, screen->rbtParcialmente, screen->rbtLCliente,
                            screen->rbtListaLocalEntrCli, screen->Sim, screen->rbtLVendedor})
        EXPECT_FALSE(r->Checked()) << r->Name().toStdString();
    for (TButtonFlat *b : {screen->sbtCliente, screen->btpLocalEntrega, screen->sbtVendedor}) {
        EXPECT_FALSE(b->Enabled()) << b->Name().toStdString();
        EXPECT_EQ(b->Hint(), u"Pesquisar"_s);
        EXPECT_TRUE(b->ShowHint());
        EXPECT_EQ(b->NumGlyphs(), 2);
    }
    // These boxes only display names. They are disabled and take the colour of the form's
    // background, unlike the code fields, which use clInfoBk.
    for (TEdit *e : {screen->edtNmFilial, screen->edtNmProdIni, screen->edtNmProdFim}) {
        EXPECT_FALSE(e->Enabled()) << e->Name().toStdString();
        EXPECT_EQ(e->Color(), clBtnFace);
    }
    // the create handler's part
    EXPECT_FALSE(screen->grbLocalDeEntrega->Enabled());
    // Asked of the buttons themselves as well as of the box, so a box that is off while its
    // buttons still report enabled would fail.
    EXPECT_FALSE(screen->rbtTLocalEntrCli->Enabled());
    EXPECT_FALSE(screen->rbtListaLocalEntrCli->Enabled());
    for (TDateEditPlus *d : {screen->depDe, screen->depAte, screen->depEntregaDe,
                             screen->depEntregaAte})
        EXPECT_TRUE(d->Text().isEmpty()) << d->Name().toStdString();
    // The screen opens with a branch already in force, and its name is shown even though nobody
    // can type in that field.
    EXPECT_EQ(screen->edtCdFilial->Text(), u"0001"_s);
    EXPECT_EQ(screen->edtNmFilial->Text(), u"MATRIZ SÃO PAULO"_s);
}

TEST_F(ScreenDefinition, CaptionsAndAppearance)
{
    // The captions are narrow UTF-8 literals, hence fromUtf8 in the loop; read as Latin-1,
    // "Lançamento" would come out garbled and never match.
    const std::pair<QAbstractButton *, const char *> captions[] = {
        {screen->rbtLancamento, "Lançamento"}, {screen->rbtConfirmacao, "Confirmação"},
        {screen->rbtAprovacao, "Aprovação"},   {screen->rbtLiquidacao, "Liquidação"},
        {screen->rbtCancelamento, "Cancelamento"}, {screen->rbtParcialmente, "Parc. Atendido"},
        {screen->rbtTCliente, "Todos"},        {screen->rbtLCliente, "Lista"},
        {screen->rbtOrdNao, "Não"},            {screen->Sim, "Sim"},
    };
    for (const auto &[button, caption] : captions)
        EXPECT_EQ(button->text(), QString::fromUtf8(caption));
    EXPECT_EQ(screen->lblFilial->Caption(), u"Filial"_s);
    // The weight is checked on both sides: labels are bold and input fields are not, so a bold
    // font inherited from a common parent would be noticed.
    EXPECT_TRUE(screen->lblFilial->font().bold());
    EXPECT_FALSE(screen->edtCdFilial->font().bold());
    EXPECT_EQ(screen->lblInicial1->Caption(), u"Inicial"_s);
    EXPECT_TRUE(screen->lblInicial1->font().bold());
    EXPECT_EQ(screen->lblAteEntrega->Caption(), u"até"_s);
    EXPECT_EQ(screen->Label1->Caption(), u"de"_s);
    // The list's type is spelled out because the controls are of different classes, and a plain
    // braced list could not deduce a common pointer type.
    for (QWidget *w : std::initializer_list<QWidget *>{screen->medProdIni, screen->medProdFinal,
                                                      screen->depDe, screen->depEntregaAte,
                                                      screen->edtNmProdIni})
        EXPECT_FALSE(w->font().bold()) << w->objectName().toStdString();
    // pixelSize gives -1 for a font set in points, so this also requires the size to be set in
    // pixels, where it does not vary with the screen's resolution.
    EXPECT_EQ(screen->lblFilial->font().pixelSize(), 11);
    for (TControl *c : std::initializer_list<TControl *>{screen->edtCdFilial, screen->medProdIni,
                                                        screen->medProdFinal})
        EXPECT_EQ(c->Color(), clInfoBk) << c->Name().toStdString();
    EXPECT_EQ(screen->btnFilial->Titulo(), u"Filial"_s);
    // The blank at the end belongs to the text, and the comparison is exact; the product message
    // below has none.
    EXPECT_EQ(screen->btnFilial->MsgVazio(), u"Não há filial cadastrada. "_s);
    EXPECT_TRUE(screen->btnPesqProdIni->PesqChave());
    // Compares pointers, so each button must be wired to this screen's own data source and field,
    // not merely to equal ones.
    EXPECT_EQ(screen->btnFilial->DataSource(), screen->dtsFilial__);
    EXPECT_EQ(screen->btnFilial->Campo(), screen->edtCdFilial);
    EXPECT_EQ(screen->btnPesqProdIni->DataSource(), screen->dtsProduto__);
    EXPECT_EQ(screen->btnPesqProdFim->Campo(), screen->medProdFinal);
    EXPECT_EQ(screen->btnPesqProdFim->MsgVazio(), u"Não há produto cadastrado."_s);
    EXPECT_EQ(screen->depDe->ValidDateColor(), clBlue);
    // Pins the order of the day names: the week runs from Sunday to Saturday, so a list starting
    // on Monday would fail.
    EXPECT_EQ(screen->depAte->NomeSemana().first(), u"Domingo"_s);
    EXPECT_EQ(screen->depAte->NomeSemana().last(), u"Sábado"_s);
}

TEST_F(ScreenDefinition, FocusStartsInTheBranchCodeAndTabFollowsTheBoxes)
{
    EXPECT_TRUE(screen->edtCdFilial->Focused());
    // One stop per box of radio buttons: Tab enters a group at its checked button and then leaves
    // it, so rbtConfirmacao and its neighbours are absent. The branch code is absent too, because
    // the walk starts there.
    const QStringList expected = {
        u"rbtLancamento"_s, u"medProdIni"_s, u"medProdFinal"_s, u"rbtTCliente"_s,
        u"rbtOrdNao"_s,     u"depDe"_s,      u"depAte"_s,       u"depEntregaDe"_s,
        u"depEntregaAte"_s, u"rbtTVendedor"_s,
    };
    QStringList reached;
    for (int i = 0; i < expected.size(); ++i) {
        // Each Tab goes to the widget that has the focus at that moment, so the walk follows the
        // real order and one wrong step shows in the names after it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget *focused = QApplication::focusWidget();
        reached << (focused ? focused->objectName() : u"<none>"_s);
    }
    EXPECT_EQ(reached, expected) << "the disabled delivery box is skipped";
}

TEST_F(ScreenDefinition, TabReachesTheDeliveryBoxOnceEnabled)
{
    // Entering the box switches it off again while no client list is in force.
    Cli_omv07230::stCliente = u",000004,"_s;
    // Comes after the client list is set and before the focus moves, since entering the box with
    // no list would disable it again.
    screen->habilitaLocalEntrega(true);
    // The stop just before the delivery box. In the test above the next stop after it was
    // rbtOrdNao; with the box enabled, the checked button of that box comes in between.
    screen->rbtTCliente->SetFocus();
    QTest::keyClick(screen->rbtTCliente, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), u"rbtTLocalEntrCli"_s);
}

TEST_F(ScreenDefinition, BranchCodeTypesUpperCaseAndAtMostFour)
{
    // The field opens with "0001", which already fills its four places, so it is emptied first.
    screen->edtCdFilial->Clear();
    // Sent key by key, as a user types: a, b, 1 and c become "AB1C", and the d finds the field
    // full and is dropped.
    QTest::keyClicks(screen->edtCdFilial, u"ab1cd"_s);
    EXPECT_EQ(screen->edtCdFilial->Text(), u"AB1C"_s);
}

// Qt makes radio buttons exclusive among those with the same parent, so this holds only while each
// box is the parent of its own buttons. It is tried in both directions: a change in the client box
// leaves the first box alone, and then the reverse.
TEST_F(ScreenDefinition, BoxesHoldTheirOwnRadioButtonsAlone)
{
    screen->rbtLCliente->SetChecked(true);
    EXPECT_TRUE(screen->rbtLancamento->Checked()) << "another box is not touched";
    EXPECT_FALSE(screen->rbtTCliente->Checked());
    screen->rbtCancelamento->SetChecked(true);
    EXPECT_FALSE(screen->rbtLancamento->Checked());
    EXPECT_TRUE(screen->rbtLCliente->Checked());
}

// The screen's definition: its properties, the inherited components it sets differently, and every
// control it adds with its initial state, layout, tab order and bound handlers.
#include "TfrmMovPed.h"

#include "PickListGlyph.h"
#include "message_catalogue.h"

#include <pickers/TBtnPesquisa.h>
#include <components/TButtonFlat.h>
#include <components/TDateEditPlus.h>
#include <components/TMessages.h>
#include <general/TdtmDBGeral.h>
#include <reports/TReportDesignerDialog.h>
#include <vcl/EventBinding.h>
#include <vcl/Exceptions.h>
#include <vcl/TBevel.h>
#include <vcl/TClientDataSet.h>
#include <vcl/TComboBox.h>
#include <vcl/TEdit.h>
#include <vcl/TGroupBox.h>
#include <vcl/TLabel.h>
#include <vcl/TMaskEdit.h>
#include <vcl/TPanel.h>
#include <vcl/TRadioButton.h>
#include <vcl/VclFont.h>

using namespace Qt::StringLiterals;

namespace {

// Creates a control as a child of parent, which then owns and deletes it, so the members that
// receive these pointers never free them. Left and top count from the parent's corner, not from
// the form's.
template<class T>
T *place(QWidget *parent, const char *name, int left, int top, int width, int height)
{
    auto *control = new T(parent);
    control->setObjectName(QString::fromLatin1(name));
    control->SetBounds(left, top, width, height);
    return control;
}

// The bold face reaches the controls created inside later, except where a control sets a font of
// its own, as the date fields and the product edits do.
TGroupBox *box(QWidget *parent, const char *name, const QString &caption, int left, int top,
               int width, int height)
{
    auto *group = place<TGroupBox>(parent, name, left, top, width, height);
    group->SetCaption(caption);
    group->setFont(msSansSerif(-11, true)); // caption and the labels and buttons inside: bold
    return group;
}

TLabel *label(QWidget *parent, const char *name, const QString &caption, int left, int top,
              int width)
{
    auto *l = place<TLabel>(parent, name, left, top, width, 13);
    // Automatic sizing goes off before the caption is set, so that the text cannot replace the
    // width given.
    l->SetAutoSize(false);
    l->SetCaption(caption);
    return l;
}

// Radios under the same parent exclude one another, so each independent choice needs a box of its
// own: two sets in one box would clear each other's check.
TRadioButton *radio(QWidget *parent, const char *name, const QString &caption, int left, int top,
                    int width)
{
    auto *r = place<TRadioButton>(parent, name, left, top, width, 17);
    r->SetCaption(caption);
    return r;
}

// A field the user types into: regular face, info background.
template<class Edit>
Edit *entryField(QWidget *parent, const char *name, int left, int top, int width)
{
    auto *e = place<Edit>(parent, name, left, top, width, 21);
    e->SetColor(clInfoBk);
    return e;
}

// A field that only shows a name: disabled, button face, never focused.
TEdit *nameField(QWidget *parent, const char *name, int left, int top, int width)
{
    auto *e = place<TEdit>(parent, name, left, top, width, 21);
    e->SetEnabled(false);
    e->SetTabStop(false);
    e->SetColor(clBtnFace);
    return e;
}

// Starts enabled, unlike flatButton. The caller still has to give it a title, an empty-list text,
// a data source and the edit it serves.
TBtnPesquisa *lookupButton(QWidget *parent, const char *name, int left, int top)
{
    auto *b = place<TBtnPesquisa>(parent, name, left, top, 21, 21);
    b->SetHint(u"Pesquisar"_s);
    b->SetGlyph(pickListGlyph(false), pickListGlyph(true));
    return b;
}

TButtonFlat *flatButton(QWidget *parent, const char *name, int left, int top)
{
    auto *b = place<TButtonFlat>(parent, name, left, top, 21, 21);
    b->SetHint(u"Pesquisar"_s);
    b->SetShowHint(true);
    b->SetFlat(true);
    b->SetGlyph(pickListGlyph(false), pickListGlyph(true));
    b->SetEnabled(false);
    return b;
}

TDateEditPlus *dateField(QWidget *parent, const char *name, int left, int top)
{
    auto *d = place<TDateEditPlus>(parent, name, left, top, 100, 21);
    // Set explicitly, or the field would take the bold face of its box.
    d->setFont(msSansSerif(-11, false));
    d->SetValidDateColor(clBlue);
    // The seven names run from Sunday to Saturday; the position in the list decides the day, so
    // the order must stay.
    d->SetNomeSemana({u"Domingo"_s, u"Segunda"_s, u"Terça"_s, u"Quarta"_s, u"Quinta"_s,
                      u"Sexta"_s, u"Sábado"_s});
    d->SetSaveTime(false);
    return d;
}

} // namespace

namespace {
// Turns a missing data module into an exception before MovPedQueries is handed a reference. It is
// called while the bases are being constructed, so the constructor body never runs in that case,
// and CriaMovPed leaves boIdCriado false: the next opening tries again.
TdtmDBGeral &sharedDataModule()
{
    if (TdtmDBGeral *module = dtmDBGeral())
        return *module;
    throw EDatabaseError(u"A conexão com o banco de dados não foi configurada."_s);
}
} // namespace

// Both helper bases receive this as owner, so the form base must be constructed before them. The
// definition comes before the bindings: the handlers are attached to controls that must exist, and
// the initial checks must not run click handlers, which change other controls and the module's
// selection strings.
TfrmMovPed::TfrmMovPed(QWidget *parent)
    : TfrmDadosBkgRel(parent), MovPedQueries(this, sharedDataModule()), MovPedServerLink(this)
{
    buildDefinition();
    bindEvents();
}

// Does not touch the module state: boIdCriado is reset by FormClose, and the selection strings
// live on for the next screen.
TfrmMovPed::~TfrmMovPed() = default;

// Each container is created before its contents, because a control needs its parent at
// construction. The data sources used here belong to the helper bases and already exist. Starting
// values that depend on the branch or the session are left to FormCreate and FormActivate.
void TfrmMovPed::buildDefinition()
{
    setObjectName(u"frmMovPed"_s);
    SetCaption(u"Movimentação de Pedidos"_s);
    SetFormStyle(fsMDIChild);
    SetBorderStyle(bsSingle);
    SetDesignPosition(338, 273);
    SetHelpFile(u"OMVHelp.hlp"_s);
    SetHelpContext(12207230);

    // Inherited components this screen sets differently.
    lblCodTela->SetCaption(u"OMV07230"_s);
    // Automatic sizing must be off before the resize, or the label would fit itself to its caption
    // again. The height is passed back unchanged, so only the width differs from the base screen.
    lblCodTela->SetAutoSize(false);
    lblCodTela->resize(56, lblCodTela->height());
    panMenu->resize(642, panMenu->height());
    lblCodRel->SetCaption(u"Omv072"_s);
    lblCodRel->SetAutoSize(false);
    lblCodRel->resize(56, lblCodRel->height());
    grbDadosRel->resize(642, 320);
    bvlSeparator->resize(638, bvlSeparator->height());
    panRelat->resize(638, panRelat->height());
    lblRelat->SetAutoSize(false);
    lblRelat->resize(56, lblRelat->height());
    cbbReportNames->resize(569, cbbReportNames->height());
    // The list pickers take their titles and empty-list texts from here by key, for example
    // "CLIENTE" and "CLIE" for the clients; a key renamed in these lines must be renamed in
    // selection_lists.cpp too.
    msgPadrao->SetLines(movPedMessageLines());
    cdsConfigThreads->IndexDefs().Add(u"idxCdRelatCfThr"_s, u"CDRELATCFTHR"_s, ixDescending);

    QWidget *area = grbDadosRel;
    const QFont boldFace = msSansSerif(-11, true);
    const QFont regularFace = msSansSerif(-11, false);

    // Branch: the panel and its edits keep the font of grbDadosRel; only the label is bold.
    panFilial = place<TPanel>(area, "panFilial", 4, 47, 631, 38);
    panFilial->SetBevels(bvRaised, bvLowered);
    lblFilial = label(panFilial, "lblFilial", u"Filial"_s, 6, 13, 30);
    lblFilial->setFont(boldFace);
    edtCdFilial = entryField<TEdit>(panFilial, "edtCdFilial", 44, 9, 50);
    edtCdFilial->SetCharCase(ecUpperCase);
    edtCdFilial->SetMaxLength(4);
    // The button touches the code field: 44 + 50 = 94. It ends at 94 + 21 = 115, two pixels before
    // the name field at 117, so a wider code field means moving both.
    btnFilial = lookupButton(panFilial, "btnFilial", 94, 9);
    btnFilial->SetTitulo(u"Filial"_s);
    btnFilial->SetMsgVazio(u"Não há filial cadastrada. "_s);
    btnFilial->SetDataSource(dtsFilial__);
    edtNmFilial = nameField(panFilial, "edtNmFilial", 117, 9, 479);
    edtNmFilial->SetCharCase(ecUpperCase);
    // Ties the button to the code field, which therefore has to be created first. The chosen code
    // and name are written by btnFilialAfterPesq.
    btnFilial->SetCampo(edtCdFilial);

    // Movement: six buttons 21 pixels apart.
    grbMudancaSit = box(area, "grbMudancaSit", u"Movimento"_s, 4, 86, 113, 149);
    rbtLancamento = radio(grbMudancaSit, "rbtLancamento", u"Lançamento"_s, 8, 18, 100);
    rbtConfirmacao = radio(grbMudancaSit, "rbtConfirmacao", u"Confirmação"_s, 8, 39, 100);
    rbtAprovacao = radio(grbMudancaSit, "rbtAprovacao", u"Aprovação"_s, 8, 60, 100);
    rbtLiquidacao = radio(grbMudancaSit, "rbtLiquidacao", u"Liquidação"_s, 8, 81, 100);
    rbtCancelamento = radio(grbMudancaSit, "rbtCancelamento", u"Cancelamento"_s, 8, 102, 100);
    rbtParcialmente = radio(grbMudancaSit, "rbtParcialmente", u"Parc. Atendido"_s, 8, 123, 100);
    // One movement is checked from the start, so checkedMovement finds a button on a newly built
    // screen.
    rbtLancamento->SetChecked(true);

    // Product range: code, lookup button and name on each line, 26 pixels apart.
    GroupBox1 = box(area, "GroupBox1", u"Produto"_s, 120, 86, 407, 70);
    lblInicial1 = label(GroupBox1, "lblInicial1", u"Inicial"_s, 6, 20, 40);
    lblFinal1 = label(GroupBox1, "lblFinal1", u"Final"_s, 6, 46, 40);
    // No edit mask is set here: FormActivate gives both product fields theirs at the first
    // activation.
    medProdIni = entryField<TMaskEdit>(GroupBox1, "medProdIni", 50, 16, 80);
    medProdFinal = entryField<TMaskEdit>(GroupBox1, "medProdFinal", 50, 42, 80);
    btnPesqProdIni = lookupButton(GroupBox1, "btnPesqProdIni", 130, 16);
    btnPesqProdFim = lookupButton(GroupBox1, "btnPesqProdFim", 130, 42);
    edtNmProdIni = nameField(GroupBox1, "edtNmProdIni", 153, 16, 243);
    edtNmProdFim = nameField(GroupBox1, "edtNmProdFim", 153, 42, 243);
    // Both ends of the range search through one data source, and their after-search handlers read
    // the same qryProduto fields. The chosen row must be copied into the edits at once, since the
    // next search for either end replaces it.
    for (TBtnPesquisa *b : {btnPesqProdIni, btnPesqProdFim}) {
        b->SetTitulo(u"Produto"_s);
        b->SetMsgVazio(u"Não há produto cadastrado."_s);
        b->SetPesqChave(true);
        b->SetDataSource(dtsProduto__);
    }
    btnPesqProdIni->SetCampo(medProdIni);
    btnPesqProdFim->SetCampo(medProdFinal);
    // The list type is written out because the elements are of two classes, TMaskEdit and TEdit,
    // from which no common type is deduced. The regular face replaces the bold one the box passes
    // down.
    for (QWidget *w : std::initializer_list<QWidget *>{medProdIni, medProdFinal, edtNmProdIni,
                                                       edtNmProdFim})
        w->setFont(regularFace);

    // Clients
    grbCliente = box(area, "grbCliente", u"Cliente"_s, 122, 158, 200, 76);
    rbtTCliente = radio(grbCliente, "rbtTCliente", u"Todos"_s, 8, 18, 60);
    rbtLCliente = radio(grbCliente, "rbtLCliente", u"Lista"_s, 8, 43, 50);
    // Two pixels higher than its radio so that the centres agree: 41 + 21 / 2 and 43 + 17 / 2 both
    // give 51.5. The other two list buttons keep the same offset.
    sbtCliente = flatButton(grbCliente, "sbtCliente", 60, 41);
    rbtTCliente->SetChecked(true);

    // Delivery locations of the listed clients
    grbLocalDeEntrega = box(area, "grbLocalDeEntrega", u"Local de Entrega"_s, 328, 158, 200, 76);
    rbtTLocalEntrCli = radio(grbLocalDeEntrega, "rbtTLocalEntrCli", u"Todos"_s, 8, 18, 60);
    rbtListaLocalEntrCli = radio(grbLocalDeEntrega, "rbtListaLocalEntrCli", u"Lista"_s, 8, 43, 50);
    btpLocalEntrega = flatButton(grbLocalDeEntrega, "btpLocalEntrega", 60, 41);
    // The group itself is still enabled at this point; FormCreate disables it through
    // habilitaLocalEntrega.
    rbtTLocalEntrCli->SetChecked(true);

    // Alphabetical order
    grbOrdem = box(area, "grbOrdem", u"Ord. Alfabética"_s, 4, 239, 113, 73);
    rbtOrdNao = radio(grbOrdem, "rbtOrdNao", u"Não"_s, 8, 20, 60);
    Sim = radio(grbOrdem, "Sim", u"Sim"_s, 8, 45, 60);
    rbtOrdNao->SetChecked(true);

    // Order dates
    grbPedido = box(area, "grbPedido", u"Data do Pedido"_s, 121, 239, 145, 73);
    // These two labels belong to the order dates, whatever their names suggest; the delivery dates
    // have Label1 and Label2.
    lblDeEntrega = label(grbPedido, "lblDeEntrega", u"de"_s, 6, 20, 22);
    lblAteEntrega = label(grbPedido, "lblAteEntrega", u"até"_s, 6, 45, 22);
    depDe = dateField(grbPedido, "depDe", 36, 16);
    depAte = dateField(grbPedido, "depAte", 36, 41);

    // Delivery dates
    grbEntrega = box(area, "grbEntrega", u"Data de Entrega"_s, 270, 239, 145, 73);
    Label1 = label(grbEntrega, "Label1", u"de"_s, 6, 20, 22);
    Label2 = label(grbEntrega, "Label2", u"até"_s, 6, 45, 22);
    depEntregaDe = dateField(grbEntrega, "depEntregaDe", 36, 16);
    depEntregaAte = dateField(grbEntrega, "depEntregaAte", 36, 41);

    // Sellers
    grbVendedor = box(area, "grbVendedor", u"Vendedor"_s, 419, 239, 110, 73);
    rbtTVendedor = radio(grbVendedor, "rbtTVendedor", u"Todos"_s, 8, 20, 60);
    rbtLVendedor = radio(grbVendedor, "rbtLVendedor", u"Lista"_s, 8, 45, 50);
    sbtVendedor = flatButton(grbVendedor, "sbtVendedor", 60, 43);
    rbtTVendedor->SetChecked(true);

    // Tab order: the report choice, then the boxes in order, each box's controls in order.
    const QList<QWidget *> tabOrder = {
        cbbReportNames,   edtCdFilial,          rbtLancamento,  rbtConfirmacao, rbtAprovacao,
        rbtLiquidacao,    rbtCancelamento,      rbtParcialmente, medProdIni,    medProdFinal,
        rbtTCliente,      rbtLCliente,          rbtTLocalEntrCli, rbtListaLocalEntrCli,
        rbtOrdNao,        Sim,                  depDe,          depAte,         depEntregaDe,
        depEntregaAte,    rbtTVendedor,         rbtLVendedor,
    };
    // Chains neighbours from front to back: 22 controls give 21 calls. The direction matters,
    // because each call places the second control after the first, which must already be in its
    // place. The search buttons and name fields are not in the list.
    for (qsizetype i = 1; i < tabOrder.size(); ++i)
        QWidget::setTabOrder(tabOrder[i - 1], tabOrder[i]);

    // The delivery-location radios describe stLocalEntrega, which saved options do not keep: a
    // restored "Lista" would refuse every report with a list the user cannot see.
    LeaveOutOfSavedOptions({rbtTLocalEntrCli, rbtListaLocalEntrCli});

    // The width equals that of grbDadosRel and panMenu, so the three have to change together.
    SetClientSize(642, 347);
    // Holds while the branch can be edited; in per-branch mode FormActivate disables this field
    // and moves the focus to grbMudancaSit.
    SetActiveControl(edtCdFilial);
}

// The six radios share a box, so at most one is checked and the order of the test does not affect
// the result. A movement added to the box must be added here too, or its choice would be reported
// as none.
TRadioButton *TfrmMovPed::checkedMovement() const
{
    for (TRadioButton *movement : {rbtLancamento, rbtConfirmacao, rbtAprovacao, rbtLiquidacao,
                                   rbtCancelamento, rbtParcialmente}) {
        if (movement->Checked())
            return movement;
    }
    // No movement is checked: the caller has to test for null before using the result.
    return nullptr;
}

void TfrmMovPed::bindEvents()
{
    // Params and flag are passed on by reference, so what the handler changes in them reaches the
    // component that raised the event.
    rpddPadrao->BeforeGetQueryParams = [this](TObject *sender, TParams &params, bool &flag) {
        rpddPadraoBeforeGetQueryParams(sender, params, flag);
    };
    // Also runs when the program sets the text, and it empties the branch name; from here on, code
    // that fills both fields must write the code first.
    edtCdFilial->OnChange = [this](TObject *s) { edtCdFilialChange(s); };
    edtCdFilial->OnExit = [this](TObject *s) { edtCdFilialExit(s); };
    edtCdFilial->OnKeyPress = [this](TObject *s, QChar &key) { edtCdFilialKeyPress(s, key); };
    medProdIni->OnChange = [this](TObject *s) { medProdIniChange(s); };
    medProdIni->OnExit = [this](TObject *s) { medProdIniExit(s); };
    medProdFinal->OnChange = [this](TObject *s) { medProdFinalChange(s); };
    medProdFinal->OnExit = [this](TObject *s) { medProdFinalExit(s); };
    depDe->OnExit = [this](TObject *s) { depDeExit(s); };
    depAte->OnExit = [this](TObject *s) { depAteExit(s); };
    depEntregaDe->OnExit = [this](TObject *s) { depEntregaDeExit(s); };
    depEntregaAte->OnExit = [this](TObject *s) { depEntregaAteExit(s); };
    bindLookupEvents();
}

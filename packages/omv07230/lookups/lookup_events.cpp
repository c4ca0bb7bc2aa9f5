// The bindings of the lookup handlers, as the screen definition declares them.
#include "screen/TfrmMovPed.h"

#include <components/TADOIBQuery.h>
#include <components/TADOIBStringField.h>
#include <pickers/TBtnPesquisa.h>
#include <components/TButtonFlat.h>
#include <vcl/TGroupBox.h>
#include <vcl/TRadioButton.h>
#include <vcl/TStringField.h>

// Runs once, at the end of bindEvents, when buildDefinition has created the controls and set their
// first checks; those checks therefore reach none of these handlers.
void TfrmMovPed::bindLookupEvents()
{
    rbtTCliente->OnClick = [this](TObject *s) { rbtTClienteClick(s); };
    rbtLCliente->OnClick = [this](TObject *s) { rbtLClienteClick(s); };
    rbtLCliente->OnKeyDown = [this](TObject *s, quint16 &k, TShiftState sh) {
        rbtLClienteKeyDown(s, k, sh);
    };
    sbtCliente->OnClick = [this](TObject *s) { sbtClienteClick(s); };
    rbtTVendedor->OnClick = [this](TObject *s) { rbtTVendedorClick(s); };
    rbtLVendedor->OnClick = [this](TObject *s) { rbtLVendedorClick(s); };
    rbtLVendedor->OnKeyDown = [this](TObject *s, quint16 &k, TShiftState sh) {
        rbtLVendedorKeyDown(s, k, sh);
    };
    sbtVendedor->OnClick = [this](TObject *s) { sbtVendedorClick(s); };
    rbtTLocalEntrCli->OnClick = [this](TObject *s) { rbtTLocalEntrCliClick(s); };
    rbtListaLocalEntrCli->OnClick = [this](TObject *s) { rbtListaLocalEntrCliClick(s); };
    rbtListaLocalEntrCli->OnKeyDown = [this](TObject *s, quint16 &k, TShiftState sh) {
        rbtListaLocalEntrCliKeyDown(s, k, sh);
    };
    btpLocalEntrega->OnClick = [this](TObject *s) { btpLocalEntregaClick(s); };
    // Entering the group tests stCliente again: with an empty client list the group and both its
    // radios are disabled.
    grbLocalDeEntrega->OnEnter = [this](TObject *s) { grbLocalDeEntregaEnter(s); };

    btnFilial->OnAfterPesq = [this](TObject *s) { btnFilialAfterPesq(s); };
    // Before a product search the handler closes qryProduto, loads the branch parameters and has
    // the SQL prepared again, so no search reuses the statement of an earlier one.
    btnPesqProdIni->OnBeforePesq = [this](TObject *s, bool &c) { btnPesqProdIniBeforePesq(s, c); };
    btnPesqProdFim->OnBeforePesq = [this](TObject *s, bool &c) { btnPesqProdFimBeforePesq(s, c); };
    btnPesqProdIni->OnAfterPesq = [this](TObject *s) { btnPesqProdIniAfterPesq(s); };
    btnPesqProdFim->OnAfterPesq = [this](TObject *s) { btnPesqProdFimAfterPesq(s); };
    // Fills the parameters just before the opening, and only those FindParam finds, since the
    // prepared SQL may lack either one.
    qryProduto->BeforeOpen = [this](TDataSet *d) { qryProdutoBeforeOpen(d); };
    // Changes the displayed text only: the after-search handlers copy AsString, the code without
    // this mask.
    qryProdutoCDARVPROD->OnGetText = [this](TField *f, QString &t, bool dt) {
        qryProduto1CDARVPRODGetText(f, t, dt);
    };
    qryClienteNRINSJURCLIE->OnGetText = [this](TField *f, QString &t, bool dt) {
        qryCliente1NRINSJURCLIEGetText(f, t, dt);
    };
    // The field pointer starts as nullptr in MovPedServerLink, so that base must have set it
    // before this line runs.
    cdsLocalEntregaNRINSJURCLIE->OnGetText = [this](TField *f, QString &t, bool dt) {
        cdsLocalEntregaNRINSJURCLIEGetText(f, t, dt);
    };
}

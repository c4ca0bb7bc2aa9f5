// The branch and product lookups: filling the fields from the chosen row, the product search
// prepared from the branch's parameters on the application server, and the display texts of
// product codes and registration numbers.
#include "screen/TfrmMovPed.h"

#include <components/EnvironmentServices.h>
#include <components/PictPess.h>
#include <components/TADOIBQuery.h>
#include <components/TADOIBStringField.h>
#include <querylib/SQL_Pesquisa_Produto.h>
#include <vcl/EditMask.h>
#include <vcl/TEdit.h>
#include <vcl/TMaskEdit.h>
#include <vcl/TStringField.h>

using namespace Qt::StringLiterals;

void TfrmMovPed::btnFilialAfterPesq(TObject *)
{
    // The code first: its change handler clears the name, which comes next.
    edtCdFilial->SetText(qryFilialCDFILIAL->AsString());
    edtNmFilial->SetText(qryFilialNMFILIAL->AsString());
}

void TfrmMovPed::prepareProductSearch(const QString &paramBranch)
{
    qryProduto->Close();
    loadParamFilial(paramBranch);
    const QString flag = cdsParamFilialIDBLPRCOMEST->AsString(); // no row: empty
    SQL_Pesquisa_Produto(edtCdFilial->Text(), flag, qryProduto, false);
}

void TfrmMovPed::btnPesqProdIniBeforePesq(TObject *, bool &)
{
    prepareProductSearch(edtCdFilial->Text());
}

void TfrmMovPed::btnPesqProdFimBeforePesq(TObject *, bool &)
{
    prepareProductSearch(FiliProc());
}

void TfrmMovPed::qryProdutoBeforeOpen(TDataSet *)
{
    TParams &params = qryProduto->GetIBParams();
    if (params.FindParam(u"P_CDNVPRODUTO"_s))
        qryProduto->ParamByName(u"P_CDNVPRODUTO"_s)->SetValue(DBPictObj(ptProduto).GetTtNiveis());
    if (params.FindParam(u"P_CDFILIAL"_s))
        qryProduto->ParamByName(u"P_CDFILIAL"_s)->SetText(edtCdFilial->Text());
}

void TfrmMovPed::btnPesqProdIniAfterPesq(TObject *)
{
    medProdIni->SetText(qryProdutoCDARVPROD->AsString());
    edtNmProdIni->SetText(qryProdutoNMPRODUTO->AsString());
}

void TfrmMovPed::btnPesqProdFimAfterPesq(TObject *)
{
    medProdFinal->SetText(qryProdutoCDARVPROD->AsString());
    edtNmProdFim->SetText(qryProdutoNMPRODUTO->AsString());
}

void TfrmMovPed::qryProduto1CDARVPRODGetText(TField *, QString &text, bool)
{
    text = FormatMaskText(DBPict(ptProduto), qryProdutoCDARVPROD->AsString());
}

// Each row's registration number through the mask of that row's own person type.
void TfrmMovPed::qryCliente1NRINSJURCLIEGetText(TField *, QString &text, bool)
{
    text = FormatMaskText(PictPess(qryClienteIDTPIJURCLIE->AsString()),
                          qryClienteNRINSJURCLIE->AsString());
}

void TfrmMovPed::cdsLocalEntregaNRINSJURCLIEGetText(TField *, QString &text, bool)
{
    text = FormatMaskText(PictPess(cdsLocalEntregaIDTPIJURCLIE->AsString()),
                          cdsLocalEntregaNRINSJURCLIE->AsString());
}

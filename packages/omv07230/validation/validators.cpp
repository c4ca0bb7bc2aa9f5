// The seven validators. A passing check returns; a failing one moves the focus to the offending
// control (where there is one), takes its message by key and ends the handler through MensErro.
// Vd_CdFilial and Vd_Produto run under a handler that puts the focus on their edit after any
// failure (message, abort or database error) and raises the same exception again.
#include "screen/TfrmMovPed.h"

#include "module/Cli_omv07230.h"

#include <components/Ajusta.h>
#include <components/EmptyString.h>
#include <components/MensErro.h>
#include <components/TADOIBQuery.h>
#include <components/TDateEditPlus.h>
#include <components/TMessages.h>
#include <components/ValidEx.h>
#include <vcl/Exceptions.h>
#include <vcl/TEdit.h>
#include <vcl/TMaskEdit.h>
#include <vcl/TParams.h>
#include <vcl/TRadioButton.h>
#include <vcl/Windows1252.h>

using namespace Qt::StringLiterals;
using namespace Cli_omv07230;

namespace {
constexpr int productPicture = 0;
constexpr int branchCodeWidth = 4;

// Runs body; on any exception focuses control and raises the exception again.
template<class Body>
void refocusOnFailure(TControl *control, Body &&body)
{
    try {
        body();
    } catch (...) {
        control->SetFocus();
        throw;
    }
}
} // namespace

void TfrmMovPed::fail(TControl *focus, const QString &key)
{
    if (focus)
        focus->SetFocus();
    MensErro(msgPadrao->Msg(key), true);
}

void TfrmMovPed::Vd_CdFilial(bool obrigatorio)
{
    refocusOnFailure(edtCdFilial, [&] {
        if (EmptyString(edtCdFilial->Text())) {
            if (obrigatorio)
                fail(nullptr, u"FILIAL_N_INF"_s);
            return;
        }
        edtCdFilial->SetText(Ajusta(edtCdFilial->Text(), branchCodeWidth));
        qryPesqFilial->Close();
        qryPesqFilial->ParamByName(u"P_CDFILIAL"_s)->SetValue(edtCdFilial->Text());
        qryPesqFilial->Open();
        if (qryPesqFilial->IsEmpty())
            fail(nullptr, u"FILIAL_N_CAD"_s);
        edtNmFilial->SetText(qryPesqFilial->FieldByName(u"NMFILIAL"_s)->AsString());
    });
}

void TfrmMovPed::Vd_Movimento()
{
    if (!checkedMovement())
        fail(nullptr, u"MOVIMENTO"_s);
}

void TfrmMovPed::Vd_Produto(bool obrigatorio, TMaskEdit *medProduto)
{
    const bool empty = EmptyString(medProduto->Text());
    refocusOnFailure(medProduto, [&] {
        if (empty) {
            if (obrigatorio)
                fail(nullptr, medProduto == medProdIni ? u"ProdIni_Dv_Inf"_s : u"ProdFin_Dv_Inf"_s);
            return;
        }
        QString code = medProduto->Text(); // a copy: what ValidEx does to it stays here
        ValidEx(dtsProduto__, productPicture, code, {}, QString(), true);
        qryValidaProd->Close();
        qryValidaProd->ParamByName(u"P_CDARVPROD"_s)->SetAsString(medProduto->Text());
        qryValidaProd->Open();
        TEdit *name = medProduto == medProdIni ? edtNmProdIni : edtNmProdFim;
        name->SetText(qryValidaProd->FieldByName(u"NMPRODUTO"_s)->AsString());
    });
}

void TfrmMovPed::Vd_Intervalo()
{
    // Ordinal comparison of the texts' Windows-1252 bytes: "9" sorts after "10", "€" before "é".
    if (CompareStr(medProdIni->Text(), medProdFinal->Text()) > 0)
        fail(medProdIni, u"PROINI>PROFINAL"_s);
}

void TfrmMovPed::Vd_Lista()
{
    if (rbtLCliente->Checked() && EmptyString(stCliente))
        fail(rbtLCliente, u"LCliente"_s);
    if (rbtListaLocalEntrCli->Checked() && EmptyString(stLocalEntrega))
        fail(rbtListaLocalEntrCli, u"Lista_LocalEntrega"_s);
    if (rbtLVendedor->Checked() && EmptyString(stVendedor))
        fail(rbtLVendedor, u"LVendedor"_s);
}

void TfrmMovPed::checkDateRange(TDateEditPlus *initial, TDateEditPlus *final,
                                const QString &initialMissing, const QString &finalMissing,
                                const QString &wrongOrder)
{
    const bool initialEmpty = EmptyString(initial->Text());
    const bool finalEmpty = EmptyString(final->Text());
    if (initialEmpty && !finalEmpty)
        fail(initial, initialMissing);
    if (!initialEmpty && finalEmpty)
        fail(final, finalMissing);
    // A pair that cannot be ordered fails as out of order: a date that cannot be read among them.
    bool ordered = false;
    try {
        const TDateTime from = initial->GetDate();
        const TDateTime to = final->GetDate();
        ordered = to >= from;
    } catch (const EConvertError &) {
    }
    if (!ordered)
        fail(initial, wrongOrder);
}

void TfrmMovPed::Vd_DtPedido()
{
    checkDateRange(depDe, depAte, u"DTINI"_s, u"DTFIN"_s, u"DTINI>DTFIN"_s);
}

void TfrmMovPed::Vd_DtEntregaPed()
{
    checkDateRange(depEntregaDe, depEntregaAte, u"Ini_Entre_NI"_s, u"Fin_Entre_NI"_s,
                   u"INIENTREGA>FINENTREGA"_s);
}

// The report-action gate: print, preview, save-as and report edit reach the base screen only after
// the focused field is committed and the validators pass, in a fixed order. The first failure
// ends the gate (each validator has shown its message and placed the focus).
#include "screen/TfrmMovPed.h"

#include <components/TDateEditPlus.h>
#include <vcl/TEdit.h>
#include <vcl/TMaskEdit.h>

void TfrmMovPed::commitFocusedField()
{
    using Exit = void (TfrmMovPed::*)(TObject *);
    const std::pair<TControl *, Exit> fields[] = {
        {edtCdFilial, &TfrmMovPed::edtCdFilialExit},   {medProdIni, &TfrmMovPed::medProdIniExit},
        {medProdFinal, &TfrmMovPed::medProdFinalExit}, {depDe, &TfrmMovPed::depDeExit},
        {depAte, &TfrmMovPed::depAteExit},             {depEntregaDe, &TfrmMovPed::depEntregaDeExit},
        {depEntregaAte, &TfrmMovPed::depEntregaAteExit},
    };
    for (const auto &[control, exitHandler] : fields) {
        if (control->Focused()) {
            (this->*exitHandler)(control->widget());
            return;
        }
    }
}

void TfrmMovPed::validateForReport()
{
    commitFocusedField();
    Vd_CdFilial(true);
    Vd_Movimento();
    Vd_Produto(true, medProdIni);
    Vd_Produto(true, medProdFinal);
    Vd_Intervalo();
    Vd_Lista();
    Vd_DtPedido();
    Vd_DtEntregaPed();
}

void TfrmMovPed::sbtPrintClick(TObject *sender)
{
    validateForReport();
    TfrmDadosBkgRel::sbtPrintClick(sender);
}

void TfrmMovPed::sbtPreviewClick(TObject *sender)
{
    validateForReport();
    TfrmDadosBkgRel::sbtPreviewClick(sender);
}

void TfrmMovPed::sbtSalvarComoClick(TObject *sender)
{
    validateForReport();
    TfrmDadosBkgRel::sbtSalvarComoClick(sender);
}

void TfrmMovPed::sbtReportEditClick(TObject *sender)
{
    commitFocusedField();
    Vd_CdFilial(true);
    TfrmDadosBkgRel::sbtReportEditClick(sender);
}

// What the screen does when it is created, each time it is activated, and when it is closed.
#include "screen/TfrmMovPed.h"

#include "Cli_omv07230.h"

#include <components/EnvironmentServices.h>
#include <pickers/TBtnPesquisa.h>
#include <components/TDateEditPlus.h>
#include <components/TNetConnection.h>
#include <vcl/TEdit.h>
#include <vcl/TGroupBox.h>
#include <vcl/TLabel.h>
#include <vcl/TMaskEdit.h>

namespace {
// The product-tree code picture.
constexpr int productPicture = 0;
// On the branch controls: the base screen leaves them alone when it restores options.
constexpr int perBranchTag = 99;
} // namespace

void TfrmMovPed::FormCreate(TObject *sender)
{
    TfrmDadosBkgRel::FormCreate(sender);
    boPrimeiraAtivacao = true;
    // The application-server link connects here, before the filters get their starting values.
    // With ThrowException false a server that is down does not stop the screen from opening;
    // the first remote call tries again and reports it.
    netMovePed->SetConnected(true);
    depDe->Clear();
    depAte->Clear();
    depEntregaDe->Clear();
    depEntregaAte->Clear();
    edtCdFilial->SetText(FiliProc());   // its change handler empties the name...
    edtNmFilial->SetText(NomeFiliProc()); // ...so the name comes second
    habilitaLocalEntrega(false);
}

void TfrmMovPed::FormActivate(TObject *sender)
{
    TfrmDadosBkgRel::FormActivate(sender);
    Refresh();
    // The per-branch mode is asked afresh at every step: nothing caches it.
    if (ModuFili()) {
        edtCdFilial->SetText(FiliProc());
        edtNmFilial->SetText(NomeFiliProc());
    }
    lblFilial->SetEnabled(!ModuFili());
    edtCdFilial->SetEnabled(!ModuFili());
    btnFilial->SetEnabled(!ModuFili());
    if (ModuFili()) {
        lblFilial->SetTag(perBranchTag);
        edtCdFilial->SetTag(perBranchTag);
        btnFilial->SetTag(perBranchTag);
        grbMudancaSit->SetFocus();
    } else {
        lblFilial->SetTag(0);
        edtCdFilial->SetTag(0);
        btnFilial->SetTag(0);
    }
    if (boPrimeiraAtivacao) {
        medProdIni->SetEditMask(DBPict(productPicture));
        medProdFinal->SetEditMask(DBPict(productPicture));
        boPrimeiraAtivacao = false;
    }
}

void TfrmMovPed::FormClose(TObject *sender, TCloseAction &action)
{
    TfrmDadosBkgRel::FormClose(sender, action);
    Cli_omv07230::boIdCriado = false;
    // The application-server link disconnects here, as the close handler's last step.
    netMovePed->SetConnected(false);
}

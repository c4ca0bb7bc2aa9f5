// The client and seller lists travel with the base screen's saved options, under "stCliente" and
// "stVendedor". The delivery-location list does not.
#include "screen/TfrmMovPed.h"

#include "module/Cli_omv07230.h"

#include <components/TButtonFlat.h>
#include <vcl/TRadioButton.h>
#include <vcl/TStringList.h>

using namespace Qt::StringLiterals;

void TfrmMovPed::sbtSaveOpcClick(TObject *sender)
{
    // An empty value removes the line of that name.
    Opcoes().SetValues(u"stCliente"_s, Cli_omv07230::stCliente);
    Opcoes().SetValues(u"stVendedor"_s, Cli_omv07230::stVendedor);
    TfrmDadosBkgRel::sbtSaveOpcClick(sender);
}

void TfrmMovPed::sbtLoadOpcClick(TObject *sender)
{
    TfrmDadosBkgRel::sbtLoadOpcClick(sender);
    Cli_omv07230::stCliente = Opcoes().Values(u"stCliente"_s);
    Cli_omv07230::stVendedor = Opcoes().Values(u"stVendedor"_s);
    // The base checks the saved radios without their click handlers; the search buttons follow
    // their "Lista" radios again, as after any click, so a restored list can be picked anew. The
    // delivery group and the lists themselves stay as they were.
    sbtCliente->SetEnabled(rbtLCliente->Checked());
    sbtVendedor->SetEnabled(rbtLVendedor->Checked());
    btpLocalEntrega->SetEnabled(rbtListaLocalEntrCli->Checked());
}

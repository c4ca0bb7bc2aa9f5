// The client, seller and delivery-location lists: the radios and search buttons kept in agreement,
// the three picker calls, and the delivery-location fetch from the application server.
#include "screen/TfrmMovPed.h"

#include "module/Cli_omv07230.h"

#include <components/EmptyString.h>
#include <pickers/PesquisaLista.h>
#include <components/TButtonFlat.h>
#include <components/TMessages.h>
#include <vcl/TGroupBox.h>
#include <vcl/TRadioButton.h>

using namespace Qt::StringLiterals;
using Cli_omv07230::stCliente;
using Cli_omv07230::stLocalEntrega;
using Cli_omv07230::stVendedor;

namespace {

constexpr quint16 keyF9 = 120;

// The picker's texts: the title, a "|", the empty-list text.
QString pickerTexts(const TMessages &messages, const QString &titleKey, const QString &emptyKey)
{
    return messages.Msg(titleKey) + u"|"_s + messages.Msg(emptyKey);
}

} // namespace

void TfrmMovPed::rbtTClienteClick(TObject *)
{
    sbtCliente->SetEnabled(!rbtTCliente->Checked());
    habilitaLocalEntrega(false);
    rbtTLocalEntrCli->SetChecked(true);
    stLocalEntrega.clear();
}

void TfrmMovPed::rbtLClienteClick(TObject *)
{
    sbtCliente->SetEnabled(rbtLCliente->Checked());
    habilitaLocalEntrega(!EmptyString(stCliente));
}

void TfrmMovPed::sbtClienteClick(TObject *)
{
    PesquisaLista(dtsCliente__, u"CDCLIENTE"_s, pickerTexts(*msgPadrao, u"CLIENTE"_s, u"CLIE"_s),
                  false, stCliente);
    habilitaLocalEntrega(!EmptyString(stCliente));
}

void TfrmMovPed::rbtTVendedorClick(TObject *)
{
    sbtVendedor->SetEnabled(!rbtTVendedor->Checked());
}

void TfrmMovPed::rbtLVendedorClick(TObject *)
{
    sbtVendedor->SetEnabled(rbtLVendedor->Checked());
}

void TfrmMovPed::sbtVendedorClick(TObject *)
{
    PesquisaLista(dtsVendedor__, u"CDVENDEDOR"_s, pickerTexts(*msgPadrao, u"VENDEDOR"_s, u"VEND"_s),
                  false, stVendedor);
}

void TfrmMovPed::rbtTLocalEntrCliClick(TObject *)
{
    btpLocalEntrega->SetEnabled(false);
}

void TfrmMovPed::rbtListaLocalEntrCliClick(TObject *)
{
    btpLocalEntrega->SetEnabled(true);
}

void TfrmMovPed::btpLocalEntregaClick(TObject *)
{
    try {
        loadLocalEntrega(stCliente);
        PesquisaLista(dtsLocalEntrega__, u"NRLOCALENTRCLIENTE"_s,
                      pickerTexts(*msgPadrao, u"LOCAL_ENTREGA"_s, u"LOCAL_ENTR_N_CAD"_s), false,
                      stLocalEntrega);
    } catch (...) {
        rbtListaLocalEntrCli->SetFocus();
        throw;
    }
}

void TfrmMovPed::grbLocalDeEntregaEnter(TObject *)
{
    habilitaLocalEntrega(!EmptyString(stCliente));
}

// F9 on a "Lista" radio runs its search button's click, whatever the modifiers and the button's
// own enabled state; the key goes on as it came.
void TfrmMovPed::rbtLClienteKeyDown(TObject *, quint16 &key, TShiftState)
{
    if (key == keyF9)
        sbtClienteClick(sbtCliente);
}

void TfrmMovPed::rbtLVendedorKeyDown(TObject *, quint16 &key, TShiftState)
{
    if (key == keyF9)
        sbtVendedorClick(sbtVendedor);
}

void TfrmMovPed::rbtListaLocalEntrCliKeyDown(TObject *, quint16 &key, TShiftState)
{
    if (key == keyF9)
        btpLocalEntregaClick(btpLocalEntrega);
}

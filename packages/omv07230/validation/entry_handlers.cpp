// What happens while the user types into a filter field, changes it, or leaves it.
#include "screen/TfrmMovPed.h"

#include <components/TDateEditPlus.h>
#include <vcl/TEdit.h>
#include <vcl/TMaskEdit.h>

namespace {
// The branch code takes digits, letters, the control keys backspace, tab and return, and the
// characters "%", "&", apostrophe and "(" (codes 37 to 40).
bool branchCodeKey(char16_t c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') ||
           c == 8 || c == 9 || c == 13 || (c >= 37 && c <= 40);
}
} // namespace

void TfrmMovPed::edtCdFilialKeyPress(TObject *, QChar &key)
{
    if (!branchCodeKey(key.unicode()))
        key = QChar();
}

void TfrmMovPed::edtCdFilialChange(TObject *)
{
    edtNmFilial->Clear();
}

void TfrmMovPed::edtCdFilialExit(TObject *)
{
    Vd_CdFilial(false);
}

void TfrmMovPed::medProdIniChange(TObject *)
{
    edtNmProdIni->Clear();
}

void TfrmMovPed::medProdFinalChange(TObject *)
{
    edtNmProdFim->Clear();
}

void TfrmMovPed::medProdIniExit(TObject *)
{
    Vd_Produto(false, medProdIni);
}

void TfrmMovPed::medProdFinalExit(TObject *)
{
    Vd_Produto(false, medProdFinal);
}

void TfrmMovPed::depDeExit(TObject *)
{
    depDe->CheckValidDate();
}

void TfrmMovPed::depAteExit(TObject *)
{
    depAte->CheckValidDate();
}

void TfrmMovPed::depEntregaDeExit(TObject *)
{
    depEntregaDe->CheckValidDate();
}

void TfrmMovPed::depEntregaAteExit(TObject *)
{
    depEntregaAte->CheckValidDate();
}

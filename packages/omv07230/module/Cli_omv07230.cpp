#include "Cli_omv07230.h"

#include "screen/TfrmMovPed.h"

#include <vcl/Exceptions.h>
#include <vcl/TApplication.h>

using namespace Qt::StringLiterals;

namespace Cli_omv07230 {

QPointer<TfrmMovPed> frmMovPed;
bool boIdCriado = false;
QString stNrLista;
QString stVendedor;
QString stCliente;
QString stLocalEntrega;

namespace {
// The start/end counter of this unit: 0 when the package is loaded.
qint32 unitCounter = 0;

// Gives the cursor back on every way out of the launcher, a failed creation included.
struct WaitCursor
{
    WaitCursor() { Screen().SetCursor(crHourGlass); }
    ~WaitCursor() { Screen().SetCursor(crDefault); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};
} // namespace

void CriaMovPed()
{
    const WaitCursor wait;
    if (!boIdCriado) {
        Application()->CreateForm(frmMovPed);
        boIdCriado = true; // only once the creation has returned
    }
    if (!frmMovPed) // destroyed behind the close handler's back: say so rather than crash
        throw EInvalidOperation(u"A tela de Movimentação de Pedidos não está mais disponível."_s);
    frmMovPed->SetWindowState(wsNormal);
    frmMovPed->Show();
}

void UnitStart()
{
    if (unitCounter-- != 0)
        return;
    boIdCriado = false;
    stCliente.clear();
    stVendedor.clear();
}

void UnitEnd()
{
    if (++unitCounter != 0)
        return;
    stLocalEntrega.clear();
    stCliente.clear();
    stVendedor.clear();
    stNrLista.clear();
}

} // namespace Cli_omv07230

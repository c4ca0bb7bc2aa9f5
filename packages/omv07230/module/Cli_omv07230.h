#pragma once
// The screen unit: the launcher and the module-level state. One copy per loaded package, shared by
// every screen the package creates in its life; the selection strings outlive the screen and are
// emptied only by the unit's end step.
#include "screen/omv07230_export.h"

#include <QPointer>
#include <QString>

class TfrmMovPed;

namespace Cli_omv07230 {

// The screen most recently created by the launcher; not owning, null once that screen is gone.
extern OMV07230_EXPORT QPointer<TfrmMovPed> frmMovPed;
// True from the launcher's creation of a screen until that screen's close handler runs.
extern OMV07230_EXPORT bool boIdCriado;
extern OMV07230_EXPORT QString stNrLista;      // touched only by the end step
extern OMV07230_EXPORT QString stVendedor;     // selection list string of the picked sellers
extern OMV07230_EXPORT QString stCliente;      // ... of the picked clients
extern OMV07230_EXPORT QString stLocalEntrega; // ... of the picked delivery locations

// Opens the screen: creates it when none is open (boIdCriado alone decides), restores it and
// brings it to the front. Exceptions propagate to the caller.
OMV07230_EXPORT void CriaMovPed();

// The unit's start and end steps, run by the package's Initialize and Finalize. A signed counter
// makes the first start and the end that brings the counter back to 0 do the work.
OMV07230_EXPORT void UnitStart();
OMV07230_EXPORT void UnitEnd();

} // namespace Cli_omv07230

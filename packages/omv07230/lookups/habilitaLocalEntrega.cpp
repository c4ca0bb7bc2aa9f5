// The delivery-location box follows the client list: enabled only while a client list is in force.
#include "screen/TfrmMovPed.h"

#include <vcl/TGroupBox.h>
#include <vcl/TRadioButton.h>

void TfrmMovPed::habilitaLocalEntrega(bool enable)
{
    grbLocalDeEntrega->SetEnabled(enable);
    rbtListaLocalEntrCli->SetEnabled(enable);
    rbtTLocalEntrCli->SetEnabled(enable);
}

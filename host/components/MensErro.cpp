#include "MensErro.h"

#include <vcl/Exceptions.h>
#include <vcl/TApplication.h>
#include <vcl/TMainForm.h> // TApplication.h needs it complete for MainForm()

void MensErro(const QString &text, bool abort)
{
    Application()->ShowMessage(TMsgKind::Error, text);
    if (abort)
        Abort();
}

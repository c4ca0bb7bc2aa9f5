#pragma once
// The hourglass over all windows for the life of the object, as the VCL's
// "Screen->Cursor = crHourGlass ... finally restore" does: the cursor shown before comes back
// when it ends, so scopes nest. Without a GUI application (a server, a console tool) it does
// nothing.
#include "VclTypes.h"
#include "vcl_export.h"

class OMV_VCL_EXPORT WaitCursor
{
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;

private:
    bool active_ = false;
    TCursor previous_ = crDefault;
};

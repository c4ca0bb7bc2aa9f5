#pragma once
// The VCL's Screen object: the application-wide cursor.
#include "VclTypes.h"
#include "vcl_export.h"

class OMV_VCL_EXPORT TScreen
{
public:
    TCursor Cursor() const { return cursor_; }
    // crDefault gives the cursor back to the controls; any other value shows over all windows.
    void SetCursor(TCursor cursor);

private:
    TCursor cursor_ = crDefault;
};

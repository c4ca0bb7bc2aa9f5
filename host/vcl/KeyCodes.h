#pragma once
// Translation of Qt key events into the VCL's virtual key codes and shift state.
#include "VclTypes.h"
#include "vcl_export.h"

class QKeyEvent;

OMV_VCL_EXPORT quint16 virtualKeyCode(const QKeyEvent *event);
OMV_VCL_EXPORT TShiftState shiftState(const QKeyEvent *event);

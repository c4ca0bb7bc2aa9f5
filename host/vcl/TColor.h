#pragma once
// VCL colours: fixed RGB values and the system colours (clInfoBk, clBtnFace, ...) that follow
// the desktop palette.
#include "vcl_export.h"

#include <QColor>

enum TColor : int {
    clDefault = 0x20000000,
    clNone = 0x1FFFFFFF,
    // system colours: the palette decides
    clWindow = -1,
    clWindowText = -2,
    clBtnFace = -3,
    clBtnText = -4,
    clInfoBk = -5,
    clInfoText = -6,
    clGrayText = -7,
    clHighlight = -8,
    // fixed colours, 0x00BBGGRR as the VCL stores them
    clBlack = 0x000000,
    clMaroon = 0x000080,
    clGreen = 0x008000,
    clNavy = 0x800000,
    clRed = 0x0000FF,
    clBlue = 0xFF0000,
    clWhite = 0xFFFFFF,
};

OMV_VCL_EXPORT QColor resolveColor(TColor color);

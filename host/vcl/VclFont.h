#pragma once
// The classic dialog face of the screens' definitions. "MS Sans Serif" is rarely on Linux, so the
// family list falls back to faces of the same metrics.
#include "vcl_export.h"

#include <QFont>

// height is the VCL font height: negative values are the character height in pixels (-11 is
// 8 points at 96 pixels per inch).
OMV_VCL_EXPORT QFont msSansSerif(int height = -11, bool bold = false);

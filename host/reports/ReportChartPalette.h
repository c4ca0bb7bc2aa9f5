#pragma once
// The colours of charts, in every output: picked so that neighbours differ in lightness as well
// as hue, and stay apart when printed in grey. The "Outros" category has a grey of its own.
#include "reports_export.h"

#include <QColor>

namespace ReportChartPalette {
OMV_REPORTS_EXPORT int size();
OMV_REPORTS_EXPORT QColor color(int index); // any index; the colours repeat
OMV_REPORTS_EXPORT QColor others();
// The grey a printer makes of a colour, 0 black to 1 white (Rec. 601 luma).
OMV_REPORTS_EXPORT double greyOf(const QColor &color);
// The dash of a line chart's series (0 solid), so lines stay apart in grey too.
OMV_REPORTS_EXPORT double dashOf(int index);
} // namespace ReportChartPalette

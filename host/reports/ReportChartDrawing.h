#pragma once
// Draws one chart inside a box of a page, through the canvas every paged output and the HTML's
// SVG use, so all of them look alike: the title above; bars, lines or a pie; for bars and lines a
// value axis with Brazilian numbers ("1.234,56") and a category axis whose names are turned when
// they do not fit side by side and cut with "…" past a length; a legend of the series (of the
// categories, with their shares, for a pie). A chart without categories says "Sem dados".
#include "ReportCanvas.h"
#include "ReportChart.h"
#include "ReportChartData.h"
#include "reports_export.h"

#include <QRectF>

OMV_REPORTS_EXPORT void drawReportChart(ReportCanvas &canvas, const ReportChart &chart,
                                        const ReportChartData &data, const QRectF &box);

// The text of a chart without categories.
OMV_REPORTS_EXPORT extern const QString reportChartNoData;

// The steps of a value axis from low to high, about `count` of them at round numbers
// (1, 2 or 5 times a power of ten); the first at or below low, the last at or above high.
OMV_REPORTS_EXPORT QList<double> reportChartTicks(double low, double high, int count = 5);

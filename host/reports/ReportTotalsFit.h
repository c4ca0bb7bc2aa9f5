#pragma once
// Whether the summed columns of a definition are wide enough for their totals, so that the
// designer can warn before a run. The largest total is not known before the report runs: the
// rule takes a total of 12 integer digits written in the column's format ("999.999.999.999,99"
// for two decimals), in the bold of the totals, against the column as wide as the page prints it.
#include "PdfFontMetrics.h"
#include "ReportDefinition.h"
#include "reports_export.h"

#include <QList>
#include <QString>

struct ReportNarrowTotal
{
    int column = -1;
    double widthMm = 0;   // the column on the page
    double neededMm = 0;  // the widest total the rule takes, at the full size
    bool shrinks = false; // true: drawn smaller; false: not even the smallest size fits ("###")
    QString sample;       // that total as written
};

// The summed columns (totals and subtotals) too narrow for the rule's total, in column order.
OMV_REPORTS_EXPORT QList<ReportNarrowTotal> reportNarrowTotals(const ReportDefinition &definition,
                                                               const PdfFontMetrics &metrics);
// The designer's warning for them, one sentence per column; empty when there is none.
OMV_REPORTS_EXPORT QString reportNarrowTotalsWarning(const ReportDefinition &definition,
                                                     const QList<ReportNarrowTotal> &narrow);

#pragma once
// The sums of one band (a group's subtotals or the report's totals): the summed columns of the
// detail rows, added in decimal (ReportDecimal) as the rows pass.
#include "ReportDefinition.h"
#include "ReportSink.h"

#include <QList>
#include <QVariantList>

class ReportSumSet
{
public:
    // The columns of those fields (each a column of the definition; the loader checks it).
    ReportSumSet(const ReportDefinition &definition, const QStringList &fields);

    void reset();
    // Adds a row's values. False, with the column in *column, for a value that holds no number
    // (the runner has checked the row before: this does not happen for the rows it passes) or a
    // sum that no longer has a finite value.
    bool add(const QVariantList &values, int *column);
    // The sums by column of the detail band, nullopt where a column is not summed here.
    ReportSums asSums(int columnCount) const;

private:
    QList<int> columns_;
    QList<ReportDecimal> sums_;
};

/*
 * Adds up chosen columns row by row. The column indexes and the sums are parallel lists: position
 * i in both belongs to the same field, and only asSums turns positions back into detail columns.
 */
#include "ReportSumSet.h"

ReportSumSet::ReportSumSet(const ReportDefinition &definition, const QStringList &fields)
{
    for (const QString &field : fields)
        columns_.append(definition.columnOf(field));
    reset();
}

void ReportSumSet::reset()
{
    sums_.fill(ReportDecimal(), columns_.size());
}

bool ReportSumSet::add(const QVariantList &values, int *column)
{
    for (int i = 0; i < columns_.size(); ++i) {
        const QVariant &value = values.at(columns_.at(i));
        // A null adds nothing, so a column of nulls ends at the initial sum, not at nullopt.
        if (value.isNull())
            continue;
        const auto number = ReportDecimal::fromValue(value);
        if (!number) {
            *column = columns_.at(i);
            return false;
        }
        // On a false return the row's earlier columns are already added.
        sums_[i] += *number;
        if (!sums_.at(i).isFinite()) {
            *column = columns_.at(i);
            return false;
        }
    }
    return true;
}

ReportSums ReportSumSet::asSums(int columnCount) const
{
    // Starts as all nullopt; columnCount must exceed every summed index.
    ReportSums out(columnCount);
    for (int i = 0; i < columns_.size(); ++i)
        out[columns_.at(i)] = sums_.at(i);
    return out;
}

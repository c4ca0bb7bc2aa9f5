/*
 * Finds a column by field or a query by name, scanning in order and ignoring case, so the first of
 * several matches wins.
 */
#include "ReportDefinition.h"

int ReportDefinition::columnOf(const QString &field) const
{
    for (int i = 0; i < columns.size(); ++i) {
        if (columns.at(i).field.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int ReportDefinition::queryOf(const QString &name) const
{
    for (int i = 0; i < queries.size(); ++i) {
        if (queries.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

#pragma once
// Whether a column can show a value: a number column takes whole numbers, finite doubles and
// decimal text; a date column a date that exists; a code column anything but a number that is
// not finite; a text column anything. The runner stops a report at the first value refused, so no
// output shows a blank or a 0 in its place, nor sums one into a total.
#include "ReportDefinition.h"
#include "reports_export.h"

#include <QString>
#include <QVariant>

// Empty when the column can show the value; else what is wrong with it, in Portuguese, to follow
// the value in a sentence ("não é um número").
OMV_REPORTS_EXPORT QString reportValueProblem(const QVariant &value, const ReportFormat &format);

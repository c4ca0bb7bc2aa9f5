#pragma once
// A declared parameter's own "value" in a report definition: the JSON value read as the
// parameter's data type, in the form a TParam holds it (a QString, int, qint64, double, bool, or
// a TDateTime for dates and times). Dates are written "AAAA-MM-DD", date-times
// "AAAA-MM-DDTHH:MM:SS" (or a date alone, at midnight), times "HH:MM:SS".
#include "reports_export.h"

#include <vcl/FieldType.h>

#include <QJsonValue>
#include <QString>
#include <QVariant>

struct OMV_REPORTS_EXPORT ReportParameterValueResult
{
    QVariant value;
    QString problem; // empty on success: what the value should have been, in Portuguese
    bool ok() const { return problem.isEmpty(); }
};

OMV_REPORTS_EXPORT ReportParameterValueResult readReportParameterValue(const QJsonValue &json,
                                                                       TFieldType type);

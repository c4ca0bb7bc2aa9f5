#pragma once
// A short fingerprint of the parameter values a report ran with: two outputs of the same
// definition with the same fingerprint came from the same values, and a run can be repeated with
// them. Eight hexadecimal digits of a SHA-1 over the statements' names, types and values.
#include "ReportQueryParameters.h"
#include "reports_export.h"

#include <QString>

OMV_REPORTS_EXPORT QString reportParameterFingerprint(const ReportParametersResult &parameters);

// The line every output carries beside the filters, so that two outputs can be told apart and a
// run repeated: "Definição versão N · parâmetros XXXXXXXX".
OMV_REPORTS_EXPORT QString reportOutputStamp(int definitionVersion,
                                             const ReportParametersResult &parameters);

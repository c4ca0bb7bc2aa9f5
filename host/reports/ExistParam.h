#pragma once
// Whether a report query's parameter collection declares a parameter of the given name. Names
// compare without regard to case, exactly as TParams::ParamByName finds them: whenever ExistParam
// says true, ParamByName of the same name succeeds, and whenever it says false, ParamByName would
// raise.
#include "reports_export.h"

#include <QString>

class TParams;

OMV_REPORTS_EXPORT bool ExistParam(const TParams &params, const QString &name);

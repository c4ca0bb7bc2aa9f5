#pragma once
// The names of field types as data packets spell them ("string", "integer", "float", ...) and as
// error messages show them.
#include "FieldType.h"
#include "vcl_export.h"

#include <QString>

OMV_VCL_EXPORT QString fieldTypeName(TFieldType type);
// ftUnknown for a name that is not one of fieldTypeName's (compared without case).
OMV_VCL_EXPORT TFieldType fieldTypeFromName(const QString &name);

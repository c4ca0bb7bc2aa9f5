#pragma once
// The VCL's data types of fields and parameters.
#include "vcl_export.h"

#include <QVariant>

enum TFieldType {
    ftUnknown,
    ftString,
    ftSmallint,
    ftInteger,
    ftWord,
    ftBoolean,
    ftFloat,
    ftCurrency,
    ftBCD,
    ftDate,
    ftTime,
    ftDateTime,
    ftMemo,
    ftFixedChar,
    ftWideString,
    ftLargeint,
};

// The field type that a value of this kind would declare (a TDateTime gives ftDateTime).
OMV_VCL_EXPORT TFieldType fieldTypeOf(const QVariant &value);
OMV_VCL_EXPORT bool isTextType(TFieldType type);

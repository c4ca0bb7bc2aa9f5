/*
 * Maps the metatype held by a QVariant, never its value, to a field type, and tells which field
 * types hold text.
 */
#include "FieldType.h"

#include "TDateTime.h"

TFieldType fieldTypeOf(const QVariant &value)
{
    // Tested before the switch, whose case labels take only Qt's constant built-in ids.
    if (value.metaType() == QMetaType::fromType<TDateTime>())
        return ftDateTime;
    switch (value.metaType().id()) {
    case QMetaType::QString:
    case QMetaType::QChar: return ftString;
    case QMetaType::Short:
    case QMetaType::UShort: return ftSmallint;
    case QMetaType::Int:
    case QMetaType::UInt: return ftInteger;
    case QMetaType::LongLong:
    case QMetaType::ULongLong: return ftLargeint;
    case QMetaType::Bool: return ftBoolean;
    case QMetaType::Double:
    case QMetaType::Float: return ftFloat;
    case QMetaType::QDate: return ftDate;
    case QMetaType::QTime: return ftTime;
    case QMetaType::QDateTime: return ftDateTime;
    // An invalid QVariant also ends here.
    default: return ftUnknown;
    }
}

bool isTextType(TFieldType type)
{
    return type == ftString || type == ftFixedChar || type == ftWideString || type == ftMemo;
}

/*
 * Converts between field types and their names by scanning one shared table in both directions, so
 * a single row serves both lookups.
 */
#include "FieldTypeName.h"

#include <array>
#include <utility>

using namespace Qt::StringLiterals;

namespace {
struct TypeName
{
    TFieldType type;
    const char16_t *name;
};

// Rows are matched by their type field, so their order is free; a TFieldType without a row is
// named "unknown".
constexpr std::array typeNames{
    TypeName{ftUnknown, u"unknown"},
    TypeName{ftString, u"string"},
    TypeName{ftSmallint, u"smallint"},
    TypeName{ftInteger, u"integer"},
    TypeName{ftWord, u"word"},
    TypeName{ftBoolean, u"boolean"},
    TypeName{ftFloat, u"float"},
    TypeName{ftCurrency, u"currency"},
    TypeName{ftBCD, u"bcd"},
    TypeName{ftDate, u"date"},
    TypeName{ftTime, u"time"},
    TypeName{ftDateTime, u"datetime"},
    TypeName{ftMemo, u"memo"},
    TypeName{ftFixedChar, u"fixedchar"},
    TypeName{ftWideString, u"widestring"},
    TypeName{ftLargeint, u"largeint"},
};
} // namespace

QString fieldTypeName(TFieldType type)
{
    for (const TypeName &entry : typeNames) {
        if (entry.type == type)
            return QString::fromUtf16(entry.name);
    }
    return u"unknown"_s;
}

TFieldType fieldTypeFromName(const QString &name)
{
    for (const TypeName &entry : typeNames) {
        if (name.compare(QString::fromUtf16(entry.name), Qt::CaseInsensitive) == 0)
            return entry.type;
    }
    // The name "unknown" gives ftUnknown too, so the result alone cannot tell it from an unlisted
    // name.
    return ftUnknown;
}

/*
 * Accepts the integer column types and writes their values as whole numbers.
 */
#include "TIntegerField.h"

TIntegerField::TIntegerField(QObject *owner) : TField(owner, ftInteger)
{}

TIntegerField::~TIntegerField() = default;

bool TIntegerField::AcceptsType(TFieldType type) const
{
    switch (type) {
    case ftUnknown:
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftLargeint:
        return true;
    default:
        return false;
    }
}

QString TIntegerField::textOf(const QVariant &value) const
{
    bool ok = false;
    // Read as 64 bits, so an ftLargeint value beyond int still shows in full, though AsInteger
    // would raise.
    const qlonglong number = value.toLongLong(&ok);
    return ok ? QString::number(number) : value.toString();
}

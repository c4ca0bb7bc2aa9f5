/*
 * Widens the accepted column types to the numeric ones and formats values as doubles.
 */
#include "TFloatField.h"

TFloatField::TFloatField(QObject *owner) : TField(owner, ftFloat)
{}

TFloatField::~TFloatField() = default;

bool TFloatField::AcceptsType(TFieldType type) const
{
    switch (type) {
    case ftUnknown:
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftLargeint:
    case ftFloat:
    case ftCurrency:
    case ftBCD:
        return true;
    default:
        return false;
    }
}

QString TFloatField::textOf(const QVariant &value) const
{
    bool ok = false;
    const double number = value.toDouble(&ok);
    // Fifteen significant digits hide binary noise: 0.1 + 0.2 reads "0.3". Values that do not
    // convert keep their own text.
    return ok ? QString::number(number, 'g', 15) : value.toString();
}

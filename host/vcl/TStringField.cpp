/*
 * Keeps the field's type a text one: a dataType that is not text becomes ftString.
 */
#include "TStringField.h"

TStringField::TStringField(QObject *owner, TFieldType dataType)
    : TField(owner, isTextType(dataType) ? dataType : ftString)
{
    SetSize(defaultSize);
}

TStringField::~TStringField() = default;

bool TStringField::AcceptsType(TFieldType type) const
{
    return type == ftUnknown || isTextType(type);
}

/*
 * Passes the owner to TStringField, which supplies the field's behaviour.
 */
#include "TADOIBStringField.h"

TADOIBStringField::TADOIBStringField(QObject *owner) : TStringField(owner)
{}

TADOIBStringField::~TADOIBStringField() = default;

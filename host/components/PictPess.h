#pragma once
// PictPess: the edit mask of a registration number for a person type: "F" (natural person) gives
// the CPF mask "000.000.000-00;0;_", "J" (legal person) the CNPJ mask "00.000.000/0000-00;0;_",
// any other type the empty mask (the number is shown as stored). The type is read trimmed and
// without regard to case.
#include "components_export.h"

#include <QString>

OMV_COMPONENTS_EXPORT QString PictPess(const QString &personType);

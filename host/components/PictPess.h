#pragma once
// PictPess: the edit mask of a registration number for a person type: "F" (natural person) gives
// the CPF picture of the settings (DBPict ptCpf), "J" (legal person) the CNPJ one (ptCnpj); where
// the settings have none (or no environment is loaded), the standard masks "000.000.000-00;0;_"
// and "00.000.000/0000-00;0;_". Any other type gives the empty mask (the number is shown as
// stored). The type is read trimmed and without regard to case.
#include "components_export.h"

#include <QString>

OMV_COMPONENTS_EXPORT QString PictPess(const QString &personType);

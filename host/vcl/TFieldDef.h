#pragma once
// A column as a result or a data packet describes it: name, data type and size (characters for
// text; 0 when the source does not say).
#include "FieldType.h"

#include <QString>

struct TFieldDef
{
    QString name;
    TFieldType type = ftUnknown;
    int size = 0;
};

#pragma once
// The text field of a TADOIBQuery, as the query definitions declare them (default size 20).
#include "components_export.h"

#include <vcl/TStringField.h>

class OMV_COMPONENTS_EXPORT TADOIBStringField : public TStringField
{
    Q_OBJECT
public:
    explicit TADOIBStringField(QObject *owner = nullptr);
    ~TADOIBStringField() override;
};

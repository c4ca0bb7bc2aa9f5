#pragma once
// The flat button of the component package: a speed button (no focus) drawn flat by default.
#include "components_export.h"

#include <vcl/TSpeedButton.h>

class OMV_COMPONENTS_EXPORT TButtonFlat : public TSpeedButton
{
    Q_OBJECT
public:
    explicit TButtonFlat(QWidget *parent = nullptr);
    ~TButtonFlat() override;
};

#pragma once
// A text field (ftString, or ftFixedChar / ftWideString as declared). Size defaults to 20
// characters, as the VCL's; it takes any text column.
#include "TField.h"

class OMV_VCL_EXPORT TStringField : public TField
{
    Q_OBJECT
public:
    static constexpr int defaultSize = 20;

    explicit TStringField(QObject *owner = nullptr, TFieldType dataType = ftString);
    ~TStringField() override;

    bool AcceptsType(TFieldType type) const override;

protected:
    int defaultDisplayWidth() const override { return Size(); }
};

#pragma once
// A floating-point field (double); it takes any numeric column. Its text is the shortest form
// that gives the value back, with a point as the decimal separator ("1", "2.5").
#include "TField.h"

class OMV_VCL_EXPORT TFloatField : public TField
{
    Q_OBJECT
public:
    explicit TFloatField(QObject *owner = nullptr);
    ~TFloatField() override;

    bool AcceptsType(TFieldType type) const override;

protected:
    QString textOf(const QVariant &value) const override;
};

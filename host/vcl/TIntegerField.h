#pragma once
// A whole-number field; it takes any integer column.
#include "TField.h"

class OMV_VCL_EXPORT TIntegerField : public TField
{
    Q_OBJECT
public:
    explicit TIntegerField(QObject *owner = nullptr);
    ~TIntegerField() override;

    bool AcceptsType(TFieldType type) const override;

protected:
    QString textOf(const QVariant &value) const override;
    int defaultDisplayWidth() const override { return 11; }
};

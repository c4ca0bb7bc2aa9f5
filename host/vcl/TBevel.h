#pragma once
// The VCL bevel: a lowered line or box that separates parts of a form.
#include "TControl.h"
#include "vcl_export.h"

#include <QFrame>

class OMV_VCL_EXPORT TBevel : public QFrame, public TControl
{
    Q_OBJECT
public:
    explicit TBevel(QWidget *parent = nullptr);
    ~TBevel() override;
};

#pragma once
// The VCL label: a caption, fixed size unless AutoSize.
#include "TControl.h"
#include "vcl_export.h"

#include <QLabel>

class OMV_VCL_EXPORT TLabel : public QLabel, public TControl
{
    Q_OBJECT
public:
    explicit TLabel(QWidget *parent = nullptr);
    ~TLabel() override;

    QString Caption() const { return text(); }
    void SetCaption(const QString &caption);
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool autoSize);

private:
    bool autoSize_ = true;
};

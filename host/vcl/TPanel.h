#pragma once
// The VCL panel: a container with an inner and an outer bevel and an optional caption.
#include "TControl.h"
#include "VclTypes.h"
#include "vcl_export.h"

#include <QFrame>

class OMV_VCL_EXPORT TPanel : public QFrame, public TControl
{
    Q_OBJECT
public:
    explicit TPanel(QWidget *parent = nullptr);
    ~TPanel() override;

    QString Caption() const { return caption_; }
    void SetCaption(const QString &caption);
    TBevelCut BevelInner() const { return inner_; }
    TBevelCut BevelOuter() const { return outer_; }
    void SetBevels(TBevelCut inner, TBevelCut outer);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString caption_;
    TBevelCut inner_ = bvNone;
    TBevelCut outer_ = bvRaised;
};

#pragma once
// The VCL group box. Disabling it keeps its children's own enabled flags (they only stop taking
// input); Enter fires when the focus moves into the box from elsewhere on the form.
#include "TControl.h"
#include "vcl_export.h"

#include <QGroupBox>

class OMV_VCL_EXPORT TGroupBox : public QGroupBox, public TControl
{
    Q_OBJECT
public:
    explicit TGroupBox(QWidget *parent = nullptr);
    ~TGroupBox() override;

    QString Caption() const { return title(); }
    void SetCaption(const QString &caption) { setTitle(caption); }

    // Focusing a box focuses its first control that can take the focus, as the VCL does for a
    // windowed container.
    void SetFocus() override;
};

#pragma once
// The VCL radio button. Buttons with the same parent exclude each other. Click runs when the
// button becomes checked, by the user or by code, never when a checked button is clicked again.
// Only the checked button of a box is a tab stop, so Tab enters a box at its checked button.
#include "TControl.h"
#include "VclTypes.h"
#include "vcl_export.h"

#include <QRadioButton>

class OMV_VCL_EXPORT TRadioButton : public QRadioButton, public TControl
{
    Q_OBJECT
public:
    explicit TRadioButton(QWidget *parent = nullptr);
    ~TRadioButton() override;

    QString Caption() const { return text(); }
    void SetCaption(const QString &caption) { setText(caption); }

    bool Checked() const { return isChecked(); }
    // Unchecking is allowed too (a box may then have no checked button).
    void SetChecked(bool checked);

    TNotifyEvent OnClick;
    TKeyEvent OnKeyDown;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void updateTabStop();
};

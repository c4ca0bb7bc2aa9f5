#pragma once
// The VCL edit: Text, CharCase, MaxLength, and the events Change (every text change, by code
// too), KeyPress (may replace or drop the typed character), KeyDown, Enter and Exit.
#include "TControl.h"
#include "VclTypes.h"
#include "vcl_export.h"

#include <QLineEdit>

class OMV_VCL_EXPORT TEdit : public QLineEdit, public TControl
{
    Q_OBJECT
public:
    explicit TEdit(QWidget *parent = nullptr);
    ~TEdit() override;

    virtual QString Text() const;
    virtual void SetText(const QString &text);
    virtual void Clear();

    TEditCharCase CharCase() const { return charCase_; }
    void SetCharCase(TEditCharCase charCase);
    int MaxLength() const { return maxLength(); }
    void SetMaxLength(int length) { setMaxLength(length > 0 ? length : 32767); }

    bool TabStop() const { return focusPolicy() & Qt::TabFocus; }
    void SetTabStop(bool tabStop);

    TNotifyEvent OnChange;
    TKeyPressEvent OnKeyPress;
    TKeyEvent OnKeyDown;

protected:
    QPalette::ColorRole colorRole() const override { return QPalette::Base; }
    void keyPressEvent(QKeyEvent *event) override;
    // Called after OnKeyDown and OnKeyPress with the (possibly replaced) character, or a null
    // character for keys that type nothing; the default inserts it as QLineEdit does. A key that
    // OnKeyPress dropped never arrives.
    virtual void acceptKey(QKeyEvent *event, QChar typed);

private:
    TEditCharCase charCase_ = ecNormal;
};

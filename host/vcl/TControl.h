#pragma once
// What every VCL control adds to its Qt widget: Tag, colour, hint, the control's own enabled
// flag next to the effective one, focus in VCL terms, and the Enter/Exit events.
#include "TColor.h"
#include "VclTypes.h"
#include "vcl_export.h"

#include <QPalette>
#include <QString>

class QWidget;
class TForm;

class OMV_VCL_EXPORT TControl
{
public:
    explicit TControl(QWidget *self);
    virtual ~TControl();
    TControl(const TControl &) = delete;
    TControl &operator=(const TControl &) = delete;

    QWidget *widget() const { return self_; }
    QString Name() const;

    int Tag() const { return tag_; }
    void SetTag(int tag) { tag_ = tag; }

    // The control's own flag, as set; a control inside a disabled box keeps it.
    bool Enabled() const;
    void SetEnabled(bool enabled);
    // Whether the control takes input: its own flag and every parent's.
    bool EffectiveEnabled() const;

    bool Visible() const;
    void SetVisible(bool visible);

    TColor Color() const { return color_; }
    void SetColor(TColor color);

    QString Hint() const;
    void SetHint(const QString &hint);
    bool ShowHint() const { return showHint_; }
    void SetShowHint(bool show);

    void SetBounds(int left, int top, int width, int height);

    // VCL focus: SetFocus moves the input focus here (also into an inactive screen, where it takes
    // effect once the screen is active); Focused is true while this control is the focused control
    // of its screen.
    virtual void SetFocus();
    bool Focused() const;
    bool CanFocus() const;

    // The screen the control sits on, or null.
    TForm *ParentForm() const;
    static TForm *formOf(const QWidget *widget);

    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;

    // Called by the focus tracker; they fire OnEnter/OnExit through the guard.
    virtual bool DoEnter();
    virtual bool DoExit();

protected:
    // The palette role that Color paints (the field of an edit, the face of a panel).
    virtual QPalette::ColorRole colorRole() const { return QPalette::Window; }

private:
    QWidget *self_;
    int tag_ = 0;
    TColor color_ = clDefault;
    QString hint_;
    bool showHint_ = false;
};

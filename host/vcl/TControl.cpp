/*
 * Maps the VCL properties onto the Qt widget passed to the constructor, which the control points
 * to but does not own. Most state lives in the widget itself; only the tag, colour, hint and
 * show-hint flag are kept here, and their setters push the result into the widget. The nearest
 * TForm among the parents counts as the control's screen and decides what is focused.
 */
#include "TControl.h"

#include "EventBinding.h"
#include "TApplication.h"
#include "TForm.h"

#include <QWidget>

TControl::TControl(QWidget *self) : self_(self)
{
    // The application object tracks the focus for Enter/Exit: it must exist before any control
    // can take the focus.
    TApplication::instance();
}

TControl::~TControl() = default;

QString TControl::Name() const
{
    return self_->objectName();
}

bool TControl::Enabled() const
{
    // Qt sets this attribute only on a widget disabled by its own call, not on one disabled
    // through its parent.
    return !self_->testAttribute(Qt::WA_ForceDisabled);
}

void TControl::SetEnabled(bool enabled)
{
    self_->setEnabled(enabled);
}

bool TControl::EffectiveEnabled() const
{
    return self_->isEnabled();
}

bool TControl::Visible() const
{
    // Tests the widget's own hidden flag, so a control on a form that is not shown yet can still
    // count as visible.
    return !self_->isHidden();
}

void TControl::SetVisible(bool visible)
{
    self_->setVisible(visible);
}

// The colour is resolved once, here; a later change of the desktop palette is not followed until
// the next call.
void TControl::SetColor(TColor color)
{
    color_ = color;
    const QColor resolved = resolveColor(color);
    QPalette palette = self_->palette();
    if (resolved.isValid()) {
        // All groups alike: a disabled name field keeps the face colour it was given.
        for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            palette.setColor(group, colorRole(), resolved);
    } else {
        // clDefault and clNone resolve to an invalid colour: the control then copies the parent's
        // colour for its role, or the application's when it has no parent.
        palette.setColor(colorRole(), self_->parentWidget()
                                          ? self_->parentWidget()->palette().color(colorRole())
                                          : QPalette().color(colorRole()));
    }
    self_->setPalette(palette);
    // A child widget does not paint its window colour unless asked to; without a colour of its own
    // the fill is turned off again.
    if (colorRole() == QPalette::Window)
        self_->setAutoFillBackground(resolved.isValid());
}

QString TControl::Hint() const
{
    return hint_;
}

void TControl::SetHint(const QString &hint)
{
    hint_ = hint;
    // The hint is kept even while hints are off, so SetHint and SetShowHint may come in either
    // order.
    self_->setToolTip(showHint_ ? hint_ : QString());
}

void TControl::SetShowHint(bool show)
{
    showHint_ = show;
    self_->setToolTip(showHint_ ? hint_ : QString());
}

void TControl::SetBounds(int left, int top, int width, int height)
{
    self_->setGeometry(left, top, width, height);
}

void TControl::SetFocus()
{
    self_->setFocus(Qt::OtherFocusReason);
}

bool TControl::Focused() const
{
    const TForm *form = ParentForm();
    // A form remembers its focus widget while its window is inactive, so this can be true without
    // keyboard input arriving here.
    const QWidget *focused = form ? form->focusWidget() : self_->focusWidget();
    return focused == self_;
}

bool TControl::CanFocus() const
{
    // Visibility is judged relative to the window, so a control can qualify before its window is
    // shown.
    return self_->isEnabled() && self_->isVisibleTo(self_->window()) &&
           self_->focusPolicy() != Qt::NoFocus;
}

TForm *TControl::ParentForm() const
{
    // The search starts at the parent, so a form does not report itself as its own screen.
    return formOf(self_->parentWidget());
}

TForm *TControl::formOf(const QWidget *widget)
{
    for (auto *w = const_cast<QWidget *>(widget); w; w = w->parentWidget()) {
        if (auto *form = qobject_cast<TForm *>(w))
            return form;
    }
    return nullptr;
}

bool TControl::DoEnter()
{
    return fireEvent(OnEnter, self_);
}

bool TControl::DoExit()
{
    return fireEvent(OnExit, self_);
}

#include "TGroupBox.h"

TGroupBox::TGroupBox(QWidget *parent) : QGroupBox(parent), TControl(this)
{
    setFocusPolicy(Qt::NoFocus);
}

TGroupBox::~TGroupBox() = default;

void TGroupBox::SetFocus()
{
    // The first child in the tab chain that takes Tab focus: the checked radio button of a box.
    QWidget *candidate = nextInFocusChain();
    while (candidate && candidate != this && isAncestorOf(candidate)) {
        if (candidate->isEnabled() && candidate->isVisibleTo(window()) &&
            (candidate->focusPolicy() & Qt::TabFocus)) {
            candidate->setFocus(Qt::TabFocusReason);
            return;
        }
        candidate = candidate->nextInFocusChain();
    }
    setFocus(Qt::OtherFocusReason);
}

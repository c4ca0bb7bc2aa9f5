/*
 * Routes a change of the checked state, whether by click, code or group, through toggled, which
 * updates the tab stop first and then runs OnClick if the button became checked.
 */
#include "TRadioButton.h"

#include "EventBinding.h"
#include "KeyCodes.h"

#include <QKeyEvent>

TRadioButton::TRadioButton(QWidget *parent) : QRadioButton(parent), TControl(this)
{
    updateTabStop();
    connect(this, &QAbstractButton::toggled, this, [this](bool checked) {
        updateTabStop();
        if (checked)
            fireEvent(OnClick, static_cast<TObject *>(this));
    });
}

TRadioButton::~TRadioButton() = default;

void TRadioButton::SetChecked(bool checked)
{
    if (checked == isChecked())
        return;
    if (checked) {
        setChecked(true);
        return;
    }
    // An auto-exclusive button refuses to be unchecked directly.
    setAutoExclusive(false);
    // toggled fires here and takes the button out of the tab order; OnClick stays silent.
    setChecked(false);
    setAutoExclusive(true);
}

void TRadioButton::updateTabStop()
{
    setFocusPolicy(isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
}

void TRadioButton::keyPressEvent(QKeyEvent *event)
{
    quint16 key = virtualKeyCode(event);
    if (key && OnKeyDown) {
        if (!guardedCall([&] { OnKeyDown(this, key, shiftState(event)); }))
            return;
        // A handler swallows the key by setting it to 0; a false guardedCall also keeps it from
        // QRadioButton.
        if (key == 0)
            return;
    }
    QRadioButton::keyPressEvent(event);
}

#pragma once
// Turns Qt's focus changes into the VCL's Exit and Enter events. They fire only when the focus
// moves between two controls of the same form: not when a window loses activation, a popup or
// message box opens, or another MDI child becomes active. Exits fire innermost first, from the
// control that lost the focus out to the box it leaves; then enters outermost first. A handler
// that moves the focus elsewhere cancels the rest of the move, and a handler that fails puts the
// focus back where it was, as the VCL does.
#include <QObject>
#include <QPointer>

class QWidget;

class FocusTracker : public QObject
{
    Q_OBJECT
public:
    FocusTracker();

private:
    void focusChanged(QWidget *old, QWidget *now);

    bool dispatching_ = false;
};

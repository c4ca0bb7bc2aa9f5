#include "FocusTracker.h"

#include "TControl.h"
#include "TForm.h"

#include <QApplication>
#include <QList>
#include <QPointer>
#include <QWidget>

namespace {

// The control itself and its containers up to (not including) the form, innermost first.
QList<QPointer<QWidget>> containerChain(QWidget *widget, const TForm *form)
{
    QList<QPointer<QWidget>> chain;
    for (QWidget *w = widget; w && w != form; w = w->parentWidget())
        chain.append(w);
    return chain;
}

TControl *asControl(QWidget *widget)
{
    return dynamic_cast<TControl *>(widget);
}

} // namespace

FocusTracker::FocusTracker()
{
    connect(qApp, &QApplication::focusChanged, this, &FocusTracker::focusChanged);
}

void FocusTracker::focusChanged(QWidget *old, QWidget *now)
{
    if (dispatching_ || !old || !now)
        return; // a handler moved the focus itself: the VCL drops the pending move
    TForm *form = TControl::formOf(old);
    if (!form || form != TControl::formOf(now))
        return;

    dispatching_ = true;
    const QPointer<QWidget> target = now;
    const QPointer<QWidget> origin = old;
    const auto from = containerChain(old, form);
    const auto to = containerChain(now, form);

    bool moved = true;
    for (const QPointer<QWidget> &w : from) {
        if (!w || to.contains(w))
            continue;
        TControl *control = asControl(w);
        if (!control)
            continue;
        const bool ok = control->DoExit();
        if (!ok && origin && QApplication::focusWidget() == target) {
            origin->setFocus(Qt::OtherFocusReason); // a failed exit keeps the focus where it was
            moved = false;
            break;
        }
        if (QApplication::focusWidget() != target) {
            moved = false; // the handler sent the focus elsewhere
            break;
        }
    }
    if (moved) {
        for (auto it = to.crbegin(); it != to.crend(); ++it) {
            if (!*it || from.contains(*it))
                continue;
            if (TControl *control = asControl(*it))
                control->DoEnter();
        }
    }
    dispatching_ = false;
}

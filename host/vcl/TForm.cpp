#include "TForm.h"

#include "EventBinding.h"
#include "TApplication.h"
#include "TMainForm.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QAction>
#include <QMdiSubWindow>
#include <QMenu>

TForm::TForm(QWidget *parent) : QWidget(parent), TControl(this) {}

TForm::~TForm() = default;

void TForm::SetCaption(const QString &caption)
{
    setWindowTitle(caption);
    if (subWindow_)
        subWindow_->setWindowTitle(caption);
}

void TForm::SetBorderStyle(TBorderStyle style)
{
    borderStyle_ = style;
}

void TForm::SetClientSize(int width, int height)
{
    resize(width, height);
    if (borderStyle_ == bsSingle || borderStyle_ == bsDialog)
        setFixedSize(width, height);
}

QWidget *TForm::ActiveControl() const
{
    if (QWidget *focused = focusWidget(); focused && focused != this)
        return focused;
    return firstActive_;
}

void TForm::SetActiveControl(QWidget *control)
{
    firstActive_ = control;
    if (control && shownOnce_)
        control->setFocus(Qt::OtherFocusReason);
}

TWindowState TForm::WindowState() const
{
    const QWidget *frame = subWindow_ ? static_cast<const QWidget *>(subWindow_.data()) : this;
    if (frame->isMinimized())
        return wsMinimized;
    if (frame->isMaximized())
        return wsMaximized;
    return wsNormal;
}

void TForm::SetWindowState(TWindowState state)
{
    QWidget *frame = subWindow_ ? static_cast<QWidget *>(subWindow_.data()) : this;
    if (!frame->isVisible() && !subWindow_)
        return; // applied when shown
    switch (state) {
    case wsNormal: frame->showNormal(); break;
    case wsMinimized: frame->showMinimized(); break;
    case wsMaximized: frame->showMaximized(); break;
    }
}

void TForm::attachToMainForm()
{
    if (subWindow_ || formStyle_ != fsMDIChild)
        return;
    TMainForm *main = TApplication::instance()->MainForm();
    if (!main)
        return; // no frame: the form stands as a window of its own
    subWindow_ = main->mdiArea()->addSubWindow(this);
    subWindow_->setWindowTitle(windowTitle());
    subWindow_->setAttribute(Qt::WA_DeleteOnClose, false);
    if (borderStyle_ == bsSingle || borderStyle_ == bsDialog)
        subWindow_->setWindowFlags(subWindow_->windowFlags() & ~Qt::WindowMaximizeButtonHint);
    // The frame's close keeps Ctrl+F4 and leaves Ctrl+W to the form, whose screens bind it to
    // their own close button; two owners of one key would make it do nothing.
    if (QMenu *menu = subWindow_->systemMenu()) {
        for (QAction *action : menu->actions()) {
            if (action->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_W)))
                action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F4));
        }
    }
}

void TForm::Show()
{
    attachToMainForm();
    if (subWindow_) {
        subWindow_->show();
        subWindow_->raise();
        subWindow_->mdiArea()->setActiveSubWindow(subWindow_);
    } else {
        show();
        raise();
        activateWindow();
    }
    if (!shownOnce_) {
        shownOnce_ = true;
        if (firstActive_)
            firstActive_->setFocus(Qt::OtherFocusReason);
    }
}

bool TForm::Close()
{
    return subWindow_ ? subWindow_->close() : QWidget::close();
}

void TForm::Refresh()
{
    repaint();
}

void TForm::DoCreate()
{
    if (OnCreate)
        OnCreate(this);
}

void TForm::DoActivate()
{
    fireEvent(OnActivate, static_cast<TObject *>(this));
}

void TForm::closeEvent(QCloseEvent *event)
{
    // The VCL's defaults: an MDI child minimises, any other form hides.
    TCloseAction action = formStyle_ == fsMDIChild ? caMinimize : caHide;
    if (OnClose && !guardedCall([&] { OnClose(this, action); }))
        action = caNone; // a failing close handler keeps the form open
    switch (action) {
    case caNone:
        event->ignore();
        return;
    case caMinimize:
        event->ignore();
        SetWindowState(wsMinimized);
        return;
    case caHide:
        event->accept();
        if (subWindow_)
            subWindow_->hide();
        return;
    case caFree:
        event->accept();
        if (subWindow_)
            subWindow_->deleteLater();
        else
            deleteLater();
        return;
    }
}

bool TForm::event(QEvent *event)
{
    // A form without an MDI frame activates as a window of its own; MDI children are activated
    // by the main form's area (TMainForm).
    if (event->type() == QEvent::WindowActivate && !subWindow_ && isWindow())
        DoActivate();
    return QWidget::event(event);
}

/*
 * Hosts the MDI area and passes each subwindow activation on to the TForm inside it.
 */
#include "TMainForm.h"

#include "TForm.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

TMainForm::TMainForm(QWidget *parent) : QMainWindow(parent), mdiArea_(new QMdiArea(this))
{
    setCentralWidget(mdiArea_);
    connect(mdiArea_, &QMdiArea::subWindowActivated, this, [](QMdiSubWindow *window) {
        // Qt signals null when no subwindow is active any more.
        if (!window)
            return;
        if (auto *form = qobject_cast<TForm *>(window->widget()))
            form->DoActivate();
    });
}

TMainForm::~TMainForm() = default;

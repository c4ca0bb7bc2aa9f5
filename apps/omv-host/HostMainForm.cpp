/*
 * Builds the modules menu once from the package list and connects each entry to opening its
 * package by code. On closing it announces the fact first, then asks the MDI children and the
 * free-standing forms to close, and leaves the rest to the base class. currentScreen looks at the
 * same two kinds of screen, in the same order.
 */
#include "HostMainForm.h"

#include "HostPackages.h"

#include <vcl/EventBinding.h>
#include <vcl/TApplication.h>
#include <vcl/TForm.h>

#include <QAction>
#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>

using namespace Qt::StringLiterals;

HostMainForm::HostMainForm(HostPackages &packages, QWidget *parent)
    : TMainForm(parent), packages_(packages)
{
    setObjectName(u"frmPrincipal"_s);
    modulesMenu_ = menuBar()->addMenu(u"&Módulos"_s);
    modulesMenu_->setObjectName(u"mnuModulos"_s);
    for (const PackageEntry &entry : packages_.entries()) {
        QAction *action = modulesMenu_->addAction(entry.caption);
        action->setObjectName(u"act"_s + entry.code);
        action->setToolTip(entry.code);
        // The lambda runs long after this loop, so it holds its own copy of the code.
        const QString code = entry.code;
        connect(action, &QAction::triggered, this,
                [this, code] { guardedCall([&] { packages_.open(code); }); });
    }
    if (packages_.entries().isEmpty())
        modulesMenu_->addAction(u"(nenhum módulo configurado)"_s)->setEnabled(false);
    modulesMenu_->addSeparator();
    QAction *quit = modulesMenu_->addAction(u"&Sair"_s);
    quit->setObjectName(u"actSair"_s);
    connect(quit, &QAction::triggered, this, &QWidget::close);
}

HostMainForm::~HostMainForm() = default;

void HostMainForm::closeEvent(QCloseEvent *event)
{
    emit closing();
    // A separate list, so windows leaving the MDI area during Close() do not disturb the loop.
    const QList<QMdiSubWindow *> windows = mdiArea()->subWindowList();
    for (QMdiSubWindow *window : windows) {
        if (auto *form = qobject_cast<TForm *>(window->widget()))
            form->Close();
    }
    // MDI forms had their turn above, and the visibility test skips forms that are already hidden.
    for (TForm *form : Application()->forms()) {
        if (!form->mdiSubWindow() && form->isVisible())
            form->Close();
    }
    TMainForm::closeEvent(event);
}

TForm *HostMainForm::currentScreen() const
{
    if (QMdiSubWindow *active = mdiArea()->activeSubWindow()) {
        if (auto *form = qobject_cast<TForm *>(active->widget()))
            return form;
    }
    // This order puts the most recently activated window last, hence the reverse walk.
    const QList<QMdiSubWindow *> windows =
        mdiArea()->subWindowList(QMdiArea::ActivationHistoryOrder);
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        if (auto *form = qobject_cast<TForm *>((*it)->widget()); form && (*it)->isVisible())
            return form;
    }
    // A screen that stands as a window of its own.
    const QList<TForm *> forms = Application()->forms();
    for (auto it = forms.rbegin(); it != forms.rend(); ++it) {
        if ((*it)->isVisible())
            return *it;
    }
    return nullptr;
}

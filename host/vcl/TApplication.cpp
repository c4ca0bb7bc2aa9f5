/*
 * Keeps the one application object, the list of forms it has adopted and the way messages reach
 * the user. An exception caught at an event goes from handleEventException to HandleException,
 * which picks the text by type and hands it to ShowMessage; that uses the installed presenter or,
 * without one, a message box or standard error. The object is a child of the QApplication, so it
 * and its parentless forms go when that does.
 */
#include "TApplication.h"

#include "EventBinding.h"
#include "Exceptions.h"
#include "FocusTracker.h"
#include "TForm.h"
#include "TMainForm.h"

#include <QApplication>
#include <QMessageBox>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {
TApplication *theApplication = nullptr;
}

TApplication *TApplication::instance()
{
    if (!theApplication) {
        Q_ASSERT_X(qApp, "TApplication", "a QApplication must exist first");
        theApplication = new TApplication;
    }
    return theApplication;
}

TApplication::TApplication()
    : QObject(qApp), title_(u"OMV"_s), focusTracker_(std::make_unique<FocusTracker>())
{
}

TApplication::~TApplication()
{
    // The list holds guarded pointers, so a form that died with an earlier one reads as null here.
    // A form with a parent widget is left for that parent to delete.
    for (const QPointer<TForm> &form : std::as_const(forms_)) {
        if (form && !form->parentWidget())
            delete form.data();
    }
    theApplication = nullptr;
}

void TApplication::adopt(TForm *form)
{
    // Forms destroyed since the last call have turned into null entries; they are dropped here so
    // that the list does not grow with dead ones.
    forms_.removeAll(nullptr);
    forms_.append(form);
    if (form->FormStyle() == fsMDIChild)
        form->Show();
}

QList<TForm *> TApplication::forms() const
{
    QList<TForm *> alive;
    for (const QPointer<TForm> &form : forms_) {
        if (form)
            alive.append(form);
    }
    return alive;
}

// The error must not be null, since rethrowing a null pointer is undefined. The inner try turns
// the exception back into its type; EAbort stands before the wider handlers so that it stays
// silent. The outer try is needed because a presenter may throw, and leaving a noexcept function
// that way would end the program.
void TApplication::HandleException(std::exception_ptr error) noexcept
{
    try {
        try {
            std::rethrow_exception(error);
        } catch (const EAbort &) {
            // the silent abort: its message, if any, has been shown already
        } catch (const Exception &e) {
            ShowMessage(TMsgKind::Error, e.Message());
        } catch (const std::exception &e) {
            ShowMessage(TMsgKind::Error, QString::fromLocal8Bit(e.what()));
        } catch (...) {
            ShowMessage(TMsgKind::Error, u"Erro desconhecido."_s);
        }
    } catch (...) {
        // a presenter that fails must not take the event loop with it
        std::fputs("omv: an error could not be shown\n", stderr);
    }
}

void TApplication::ShowMessage(TMsgKind kind, const QString &text)
{
    if (presenter_)
        presenter_(kind, text);
    else
        presentDefault(kind, text);
}

MessagePresenter TApplication::SetMessagePresenter(MessagePresenter presenter)
{
    // After the swap the parameter holds the previous presenter, which the caller can pass back
    // later to restore it.
    std::swap(presenter_, presenter);
    return presenter;
}

bool TApplication::hasDisplay()
{
    const QString platform = QGuiApplication::platformName();
    return platform != u"offscreen"_s && platform != u"minimal"_s;
}

void TApplication::presentDefault(TMsgKind kind, const QString &text) const
{
    if (!hasDisplay()) {
        const char *label = kind == TMsgKind::Error     ? "Erro"
                            : kind == TMsgKind::Warning ? "Aviso"
                                                        : "Informação";
        std::fprintf(stderr, "%s: %s\n", label, text.toUtf8().constData());
        return;
    }
    // May be null when no window of the application is active; the box then has no parent.
    QWidget *parent = QApplication::activeWindow();
    switch (kind) {
    case TMsgKind::Error: QMessageBox::critical(parent, title_, text); break;
    case TMsgKind::Warning: QMessageBox::warning(parent, title_, text); break;
    case TMsgKind::Information: QMessageBox::information(parent, title_, text); break;
    }
}

void TApplication::ProcessMessages()
{
    // Handlers of pending events run inside this call, so the caller's state may have changed when
    // it returns.
    QCoreApplication::processEvents();
}

void handleEventException(std::exception_ptr error) noexcept
{
    TApplication::instance()->HandleException(error);
}

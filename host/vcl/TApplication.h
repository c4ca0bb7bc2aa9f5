#pragma once
// The VCL's Application object on Qt: creates forms in two phases, owns them, knows the main
// form, and is the default handler for every exception that reaches an event (silent for EAbort,
// shown otherwise). Messages go through a presenter: a message box on a display, standard error
// without one, or whatever a test or the batch mode installs.
#include "TScreen.h"
#include "vcl_export.h"

#include <QObject>
#include <QPointer>
#include <exception>
#include <functional>
#include <memory>

class TForm;
#include "TMainForm.h"
class FocusTracker;

enum class TMsgKind { Error, Warning, Information };
using MessagePresenter = std::function<void(TMsgKind kind, const QString &text)>;

class OMV_VCL_EXPORT TApplication : public QObject
{
    Q_OBJECT
public:
    // The one application object; made on first use, after the QApplication.
    static TApplication *instance();
    ~TApplication() override;

    QString Title() const { return title_; }
    void SetTitle(const QString &title) { title_ = title; }

    TMainForm *MainForm() const { return mainForm_; }
    void SetMainForm(TMainForm *form) { mainForm_ = form; }

    TScreen &Screen() { return screen_; }

    // True while the host drives its screens without a user (the batch mode): a screen then
    // does only what it is told, e.g. it applies no default options set of its own when it opens.
    bool Unattended() const { return unattended_; }
    void SetUnattended(bool unattended) { unattended_ = unattended; }

    // Two-phase creation: constructs T (which builds its definition), stores it in reference, then
    // runs its create handler. If that throws, the half-made form is destroyed, reference is null
    // and the exception propagates. MDI children are shown in the main form, as the VCL does.
    template<class T>
    void CreateForm(QPointer<T> &reference)
    {
        auto *form = new T(nullptr);
        reference = form;
        try {
            form->DoCreate();
        } catch (...) {
            reference = nullptr;
            delete form;
            throw;
        }
        adopt(form);
    }

    // The default handler for an exception that reached an event.
    void HandleException(std::exception_ptr error) noexcept;

    void ShowMessage(TMsgKind kind, const QString &text);
    // Replaces the presenter; returns the previous one. An empty presenter restores the default.
    MessagePresenter SetMessagePresenter(MessagePresenter presenter);
    // Without a display (offscreen or minimal platform) messages go to standard error.
    static bool hasDisplay();

    void ProcessMessages();

    // Forms created through CreateForm that are still alive.
    QList<TForm *> forms() const;

private:
    TApplication();
    void adopt(TForm *form);
    void presentDefault(TMsgKind kind, const QString &text) const;

    QString title_;
    bool unattended_ = false;
    QPointer<TMainForm> mainForm_;
    TScreen screen_;
    MessagePresenter presenter_;
    QList<QPointer<TForm>> forms_;
    std::unique_ptr<FocusTracker> focusTracker_;
};

// VCL spellings: Application()->CreateForm(...), Screen().SetCursor(crHourGlass).
inline TApplication *Application()
{
    return TApplication::instance();
}
inline TScreen &Screen()
{
    return TApplication::instance()->Screen();
}

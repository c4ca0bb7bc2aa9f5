#pragma once
// A VCL form on Qt: built in the constructor, created in two phases by
// TApplication::CreateForm (construct, then DoCreate runs OnCreate), shown as an MDI child of the
// main form when its style says so, activated and closed with VCL's events and close actions.
#include "TControl.h"
#include "VclTypes.h"
#include "vcl_export.h"

#include <QPointer>
#include <QWidget>

#include <QMdiSubWindow>

class OMV_VCL_EXPORT TForm : public QWidget, public TControl
{
    Q_OBJECT
public:
    explicit TForm(QWidget *parent = nullptr);
    ~TForm() override;

    QString Caption() const { return windowTitle(); }
    void SetCaption(const QString &caption);

    TFormStyle FormStyle() const { return formStyle_; }
    void SetFormStyle(TFormStyle style) { formStyle_ = style; }
    TBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBorderStyle style);

    // The client area; with a single border it is also the fixed size.
    void SetClientSize(int width, int height);
    void SetDesignPosition(int left, int top) { designPos_ = QPoint(left, top); }
    QPoint DesignPosition() const { return designPos_; }

    QString HelpFile() const { return helpFile_; }
    void SetHelpFile(const QString &file) { helpFile_ = file; }
    int HelpContext() const { return helpContext_; }
    void SetHelpContext(int context) { helpContext_ = context; }

    // The control that gets the focus when the form is first shown; afterwards the focused one.
    QWidget *ActiveControl() const;
    void SetActiveControl(QWidget *control);

    TWindowState WindowState() const;
    void SetWindowState(TWindowState state);

    // Makes the form visible (as an MDI child of the main form when its style says so) and brings
    // it to the front.
    void Show();
    // Asks the form to close: OnClose decides the close action.
    bool Close();
    // Repaints the form now.
    void Refresh();

    // The MDI frame around the form, while it is an MDI child.
    QMdiSubWindow *mdiSubWindow() const { return subWindow_; }

    // Second phase of creation: runs OnCreate. Exceptions propagate to CreateForm.
    void DoCreate();
    // Runs OnActivate through the guard; called when the form becomes the active window.
    void DoActivate();

    TNotifyEvent OnCreate;
    TNotifyEvent OnActivate;
    TCloseEvent OnClose;

protected:
    void closeEvent(QCloseEvent *event) override;
    bool event(QEvent *event) override;

private:
    void attachToMainForm();

    TFormStyle formStyle_ = fsNormal;
    TBorderStyle borderStyle_ = bsSizeable;
    QPoint designPos_;
    QString helpFile_;
    int helpContext_ = 0;
    QPointer<QWidget> firstActive_;
    QPointer<QMdiSubWindow> subWindow_;
    bool shownOnce_ = false;
};

#pragma once
// The host's main window: the MDI frame the screens open in, with a "Módulos" menu that lists the
// configured packages; choosing one opens its screen through the package's IniProc. Closing it
// ("Módulos" → "Sair", the window's close button, or the host on SIGTERM) first says so with
// closing(), while the screens still stand, then closes each screen through its close handler,
// and then the window: the host quits whatever close action a screen chose.
#include <vcl/TMainForm.h>

class HostPackages;
class QMenu;
class TForm;

class HostMainForm : public TMainForm
{
    Q_OBJECT
public:
    explicit HostMainForm(HostPackages &packages, QWidget *parent = nullptr);
    ~HostMainForm() override;

    QMenu *modulesMenu() const { return modulesMenu_; }

    // The screen of the active MDI child, else of the most recent child still shown, else the
    // most recent screen shown as a window of its own, or null.
    TForm *currentScreen() const;

signals:
    // The main window is about to close its screens and itself.
    void closing();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    HostPackages &packages_;
    QMenu *modulesMenu_;
};

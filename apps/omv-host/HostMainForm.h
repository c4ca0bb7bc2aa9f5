#pragma once
// The host's main window: the MDI frame the screens open in, with a "Módulos" menu that lists the
// configured packages; choosing one opens its screen through the package's IniProc.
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

private:
    HostPackages &packages_;
    QMenu *modulesMenu_;
};

#pragma once
// The host's main window: the MDI frame that screens of style fsMDIChild open in. Activating an
// MDI child fires that form's OnActivate.
#include "vcl_export.h"

#include <QMainWindow>

class QMdiArea;

class OMV_VCL_EXPORT TMainForm : public QMainWindow
{
    Q_OBJECT
public:
    explicit TMainForm(QWidget *parent = nullptr);
    ~TMainForm() override;

    QMdiArea *mdiArea() const { return mdiArea_; }

private:
    QMdiArea *mdiArea_;
};

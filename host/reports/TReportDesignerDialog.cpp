#include "TReportDesignerDialog.h"

TReportDesignerDialog::TReportDesignerDialog(QObject *parent) : QObject(parent) {}

TReportDesignerDialog::~TReportDesignerDialog() = default;

void TReportDesignerDialog::DoBeforeGetQueryParams(TParams &params, bool &flag)
{
    // Deliberately not fireEvent/guardedCall: the guard would swallow a failure of the binding
    // and let the report run with unbound parameters.
    if (BeforeGetQueryParams)
        BeforeGetQueryParams(this, params, flag);
}

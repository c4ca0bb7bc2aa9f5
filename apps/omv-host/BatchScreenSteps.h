#pragma once
// The steps of a batch run on the open report screen, each as a user would take it: restoring a
// saved options set through the load button, setting a control, picking keys through a search
// button's list picker. Each returns the exit code it ends the run with (Ok to go on) and, when
// the screen has not said it already, the reason.
#include "BatchCommandLine.h"

#include <vcl/TApplication.h>

#include <QList>
#include <QString>

class TfrmDadosBkgRel;

// What the screen showed (its validators' and handlers' messages), in order.
struct ShownMessages
{
    QList<TMsgKind> kinds;
    QStringList texts;
    qsizetype size() const { return texts.size(); }
    bool errorsSince(qsizetype first) const { return kinds.mid(first).contains(TMsgKind::Error); }
};

struct BatchStep
{
    int exitCode = 0; // BatchRun::ExitCode
    QString error;    // empty when the screen's own message says it
};

namespace BatchScreenSteps {

// --options NAME: the set named, restored by the load button without its dialog.
BatchStep restoreOptions(TfrmDadosBkgRel &screen, const QString &name, const ShownMessages &shown);
// --set CONTROL=VALUE.
BatchStep setControl(TfrmDadosBkgRel &screen, const QString &name, const QString &value,
                     const ShownMessages &shown);
// --pick BUTTON=KEYS: the button's own click, its list picker marking exactly the keys.
BatchStep pick(TfrmDadosBkgRel &screen, const BatchPick &pick, const ShownMessages &shown);

} // namespace BatchScreenSteps

#pragma once
// The report engine's designer dialog component, as a screen holds it (rpddPadrao). The engine
// raises BeforeGetQueryParams each time it is about to obtain the values of a report query's
// parameters: the handler fills the collection from the screen's filters. The Boolean belongs to
// the engine; the handler receives it by reference and may leave it alone.
#include "reports_export.h"

#include <vcl/VclTypes.h>

#include <QObject>
#include <functional>

class TParams;

using TBeforeGetQueryParamsEvent =
    std::function<void(TObject *sender, TParams &params, bool &flag)>;

class OMV_REPORTS_EXPORT TReportDesignerDialog : public QObject
{
    Q_OBJECT
public:
    explicit TReportDesignerDialog(QObject *parent = nullptr);
    ~TReportDesignerDialog() override;

    // Raises BeforeGetQueryParams with this dialog as sender; nothing happens without a handler.
    // Called by the engine, not by an event of Qt: an exception from the handler is NOT caught
    // here but reaches the caller that asked for the parameters, so a report whose parameters
    // could not be bound does not run.
    void DoBeforeGetQueryParams(TParams &params, bool &flag);

    TBeforeGetQueryParamsEvent BeforeGetQueryParams;
};

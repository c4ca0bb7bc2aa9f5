#pragma once
// The parameter step of a report run, on the UI thread: for each query of the definition, a
// parameter collection is built from the query's declared parameters (name and data type), the
// designer dialog raises BeforeGetQueryParams with it once, and the values are copied out as the
// database driver binds them (TParam::boundValue, the binding every query of the project uses).
// A declared parameter that the event leaves unset keeps the definition's own value; one that
// has none, or a placeholder of the statement that is not declared, is an error that names it:
// the report does not run with a null. What the event filled is kept per query, so the outputs
// can say which of the screen's filters the report received.
// An exception from the event handler (a failed binding) propagates to the caller.
#include "ReportDefinition.h"
#include "reports_export.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

class TReportDesignerDialog;

struct BoundQuery
{
    QString statement;                      // for the driver of the run
    QList<QPair<QString, QVariant>> values; // placeholder name -> value to bind
};

struct OMV_REPORTS_EXPORT ReportParametersResult
{
    QList<BoundQuery> queries;          // one per query of the definition, in order
    QList<QStringList> receivedByQuery; // per query: the declared names the event gave a value to
    QString error;                      // empty on success
    bool ok() const { return error.isEmpty(); }
    // Whether one query received every one of these names from the event (names compare
    // without regard to case, as parameters do). An empty list is never received.
    bool received(const QStringList &names) const;
    // Whether the event gave any query a value at all.
    bool receivedAny() const;
};

OMV_REPORTS_EXPORT ReportParametersResult bindReportParameters(const ReportDefinition &definition,
                                                               const QString &driver,
                                                               TReportDesignerDialog &dialog);

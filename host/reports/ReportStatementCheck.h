#pragma once
// Checks a definition's statements before a save: each one is prepared (never run) on a read-only
// report connection, the way a report run prepares it (one command, reading only), and the
// driver's error is placed at the line of the statement it concerns, found from the line or the
// token the driver's message names.
#include "ReportDefinition.h"
#include "reports_export.h"

#include <vcl/TConnectionParams.h>

#include <QString>

struct OMV_REPORTS_EXPORT ReportStatementProblem
{
    int query = -1; // index of the query; -1 when none (all prepared, or no connection)
    int line = 0;   // 1-based line of the statement; 0 when the message names no place in it
    QString message;
    bool ok() const { return message.isEmpty(); }
};

// The first problem of the definition's statements for the connection's driver.
OMV_REPORTS_EXPORT ReportStatementProblem checkReportStatements(const ReportDefinition &definition,
                                                                const TConnectionParams &database);

// The line of the statement a driver's message points at (its "LINE n:", or the first place of
// the token it quotes), or 0.
OMV_REPORTS_EXPORT int lineOfDriverError(const QString &statement, const QString &message);

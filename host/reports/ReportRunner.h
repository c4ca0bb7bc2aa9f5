#pragma once
// Runs a report whose parameters are bound (ReportQueryParameters): opens a read-only connection
// of its own, runs the queries with their values bound, reads the detail query forward-only and
// hands the bands to a sink: group headers and footers with subtotals, detail rows, summary
// totals. May run on any thread; it touches no widget.
//
// A file output must pass the request's output rule, is written to an unnamed temporary file in
// the target's folder (PendingOutputFile) and takes the target's name only when the run
// succeeded: a failed, cancelled or killed run leaves no file (and leaves an existing file there
// untouched).
#include "OutputPathRule.h"
#include "ReportQueryParameters.h"
#include "ReportSink.h"
#include "reports_export.h"

#include <vcl/ReadReplica.h>
#include <vcl/TConnectionParams.h>

#include <QString>
#include <memory>
#include <optional>

class ReportProgress;
class ReportSourceOpening;

struct OMV_REPORTS_EXPORT ReportRunResult
{
    bool ok = false;
    bool cancelled = false;
    QString error; // for the user, in Portuguese; empty when ok or cancelled
    qint64 rows = 0;
    int pages = 0;
};

struct ReportRunRequest
{
    const ReportDefinition *definition = nullptr;
    ReportParametersResult parameters;
    TConnectionParams database;
    // The standby to read from instead, when the settings name one (ReportReadSource).
    std::optional<ReadReplica> replica;
    QString filterSummary;
    QString target; // the file to write; empty when the sink is the screen
    OutputPathRule outputRule; // what the target may not be (the host's own files)
    // The connection opened ahead for this request's settings (ReportActions), which the run
    // takes instead of opening its own; null to open at the run.
    std::shared_ptr<ReportSourceOpening> opening;
};

OMV_REPORTS_EXPORT ReportRunResult runReport(const ReportRunRequest &request, ReportSink &sink,
                                             ReportProgress *progress = nullptr);

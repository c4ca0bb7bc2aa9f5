#pragma once
// The file formats a report is saved as, their names and extensions, and the sink that writes
// each.
#include "ReportSink.h"
#include "reports_export.h"

#include <QString>
#include <memory>
#include <optional>

enum class ReportFileFormat { Pdf, Xlsx, Csv, Html };

// "pdf", "xlsx", "csv", "html" (any case; "htm" too); nullopt for anything else.
OMV_REPORTS_EXPORT std::optional<ReportFileFormat> reportFormatFromName(const QString &name);
// The format that a file name's extension names.
OMV_REPORTS_EXPORT std::optional<ReportFileFormat> reportFormatOfFile(const QString &fileName);
OMV_REPORTS_EXPORT QString reportFormatExtension(ReportFileFormat format);
OMV_REPORTS_EXPORT std::unique_ptr<ReportSink> createReportFileSink(ReportFileFormat format);

#pragma once
// The report settings of the running host ([reports] of its settings file). The report engine
// never reads the settings itself: the base screen reads them here and hands the engine the
// folder (ReportStore) and the limit (BackgroundRuns).
#include "reportbase_export.h"

#include <QString>
#include <QStringView>

inline constexpr QStringView ReportsDirKey = u"reports/dir";

// The reports dir: [reports] dir, relative to the settings file's folder; without it, the folder
// "reports" beside the settings file.
OMV_REPORTBASE_EXPORT QString configuredReportsDir();

// The background runs at once: [reports] maxConcurrentRuns, 2 when absent (loading the settings
// refuses a value that is not a whole number from 1 to 16).
OMV_REPORTBASE_EXPORT int configuredBackgroundRunLimit();

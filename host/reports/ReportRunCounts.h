#pragma once
// How much a report run wrote, as the user reads it: "104.668 linhas, 5.202 páginas", with the
// Brazilian thousands separator, the singular for one, and no page count for formats without
// pages (XLSX, CSV, HTML).
#include "reports_export.h"

#include <QString>

OMV_REPORTS_EXPORT QString reportRunCounts(qint64 rows, int pages);

#pragma once
// The reason of a failed system call, for a user message in Portuguese: the common reasons in our
// own words, the system's text for the rest.
#include "reports_export.h"

#include <QString>

OMV_REPORTS_EXPORT QString systemErrorText(int error);

#pragma once
// The output rule of the running host (see reports/OutputPathRule.h): its settings file, its
// SQLite database with the companions, the password and token files it names, its reports folder
// and its saved-options folder are never written over by an output.
#include "reportbase_export.h"

#include <reports/OutputPathRule.h>
#include <vcl/TConnectionParams.h>

// From what the caller knows: the settings file it read and the database it configured (the
// reports folder is the one those settings name, the options folder the user's).
OMV_REPORTBASE_EXPORT OutputPathRule hostOutputRule(const QString &settingsFile,
                                                    const TConnectionParams &database);
// From the loaded environment and the shared database module (dtmDBGeral).
OMV_REPORTBASE_EXPORT OutputPathRule hostOutputRule();

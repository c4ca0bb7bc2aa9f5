#include "HostOutputRule.h"

#include "ReportHostSettings.h"
#include "SavedOptions.h"

#include <components/Environment.h>
#include <general/TdtmDBGeral.h>
#include <vcl/TADOConnection.h>

using namespace Qt::StringLiterals;

OutputPathRule hostOutputRule(const QString &settingsFile, const TConnectionParams &database)
{
    ProtectedPaths paths;
    paths.settingsFile = settingsFile;
    if (database.driver == u"QSQLITE"_s)
        paths.databaseFile = database.databaseName;
    paths.reportsDir = configuredReportsDir();
    paths.optionsDir = SavedOptionsFile::folder();
    return OutputPathRule(paths);
}

OutputPathRule hostOutputRule()
{
    const Environment &env = Environment::current();
    TdtmDBGeral *data = dtmDBGeral();
    return hostOutputRule(env.isLoaded() ? env.fileName() : QString(),
                          data ? data->adcGeral->Params() : TConnectionParams());
}

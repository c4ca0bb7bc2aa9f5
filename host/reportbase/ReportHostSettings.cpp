/*
 * Reads the report settings from the current Environment and falls back to defaults when no
 * settings are loaded.
 */
#include "ReportHostSettings.h"

#include <components/Environment.h>
#include <reports/BackgroundRuns.h>

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

QString configuredReportsDir()
{
    const Environment &env = Environment::current();
    const QString settingsFile = env.fileName();
    const QDir base = settingsFile.isEmpty() ? QDir::current()
                                             : QFileInfo(settingsFile).absoluteDir();
    const QString configured =
        env.isLoaded() ? env.value(ReportsDirKey).toString().trimmed() : QString();
    // An absolute path is kept as it is and a blank one counts as absent. With settings in
    // /etc/omv, "../rel" gives /etc/rel.
    return QDir::cleanPath(base.absoluteFilePath(configured.isEmpty() ? u"reports"_s : configured));
}

int configuredBackgroundRunLimit()
{
    const Environment &env = Environment::current();
    if (!env.isLoaded())
        return BackgroundRuns::defaultLimit;
    bool ok = false;
    const int limit = env.value(Environment::MaxConcurrentRunsKey).toString().trimmed().toInt(&ok);
    // Text that is no number leaves ok false, so it takes the default just as an out-of-range
    // limit does.
    return ok && limit >= 1 && limit <= BackgroundRuns::maxLimit ? limit
                                                                  : BackgroundRuns::defaultLimit;
}

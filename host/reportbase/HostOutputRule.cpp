/*
 * Gathers the files and folders that belong to the host itself into a ProtectedPaths and makes the
 * OutputPathRule from it. The two-argument form takes the settings file and connection from its
 * caller; the other reads both from the loaded environment and the shared database module, then
 * calls the first.
 */
#include "HostOutputRule.h"

#include "ReportHostSettings.h"
#include "SavedOptions.h"

#include <components/Environment.h>
#include <general/TdtmDBGeral.h>
#include <vcl/TADOConnection.h>

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

// The password files of [database] and [replica] and the token file of [server], as the
// settings in use name them (relative to the settings file's folder).
QStringList secretFilesOf(const QString &settingsFile)
{
    const Environment &env = Environment::current();
    if (!env.isLoaded())
        return {};
    // Relative names resolve against this folder: "pw.txt" beside "/etc/host/host.ini" becomes
    // "/etc/host/pw.txt".
    const QDir base =
        settingsFile.isEmpty() ? QDir::current() : QFileInfo(settingsFile).absoluteDir();
    QStringList files;
    for (const QStringView key :
         {QStringView(u"database/passwordFile"), QStringView(u"replica/passwordFile")}) {
        const QString file = env.value(key).toString().trimmed();
        if (!file.isEmpty())
            files.append(QDir::cleanPath(base.absoluteFilePath(file)));
    }
    if (const QString token = env.serverTokenFile(); !token.isEmpty())
        files.append(token);
    return files;
}

} // namespace

OutputPathRule hostOutputRule(const QString &settingsFile, const TConnectionParams &database)
{
    ProtectedPaths paths;
    paths.settingsFile = settingsFile;
    // Of the drivers, only QSQLITE uses databaseName as a file path; for a server it is a name.
    if (database.driver == u"QSQLITE"_s)
        paths.databaseFile = database.databaseName;
    paths.secretFiles = secretFilesOf(settingsFile);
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

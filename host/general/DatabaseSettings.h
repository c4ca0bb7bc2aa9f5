#pragma once
// The database of the host settings file (QSettings INI), group [database]:
//
//   [database]
//   driver=QSQLITE         QSQLITE (the embedded default when absent), QPSQL or QIBASE
//   path=omv.sqlite        SQLite: the database file, relative to the settings file's folder
//   host=127.0.0.1         a server's address (default localhost)
//   port=5432              its port, 1 to 65535 (default: the driver's)
//   name=omv               the database on the server
//   user=omv               the login
//   passwordFile=omv.pass  a file whose first line is the password, relative to the settings
//                          file's folder; without it the environment variable OMV_DB_PASSWORD
//                          gives the password, and without that there is none. A password file
//                          that others may read is accepted with a warning.
//   connectTimeout=10      seconds a server may take to accept the connection (0: no limit)
//   statementTimeout=120   seconds a statement may run on a server before it is cancelled, and
//                          the longest wait for a locked SQLite file (0: no limit)
//
// A read-only PostgreSQL standby for reports and the pickers' searches, group [replica]: the
// same keys as [database] (driver QPSQL, the default there, and no other), plus
//
//   maxLagSeconds=300      how far behind the primary the standby may be and still be read
//                          (0: no limit). Further behind, a run reads [database] instead.
//
// Without a passwordFile the password comes from OMV_DB_PASSWORD, as for [database] (a standby
// of streaming replication has the primary's logins).
//
// A password written in the settings file itself (key "password") is refused. Errors are for
// the user, in Portuguese; they name the file and the key, never the password.
#include "general_export.h"

#include <vcl/ReadReplica.h>
#include <vcl/TConnectionParams.h>

#include <QString>
#include <QStringList>
#include <optional>

struct OMV_GENERAL_EXPORT DatabaseSettingsError
{
    enum class Code { None, FileNotFound, FileUnreadable, FormatError, InvalidValue, MissingValue };
    Code code = Code::None;
    QString file;
    QString key; // the offending key, as "database/key"
    QString message;
};

struct OMV_GENERAL_EXPORT DatabaseSettingsResult
{
    TConnectionParams params;
    DatabaseSettingsError error;
    QStringList warnings; // for the user, in Portuguese: accepted, but should be changed
    bool ok() const { return error.code == DatabaseSettingsError::Code::None; }
};

inline constexpr int DefaultConnectTimeout = 10;
inline constexpr int DefaultStatementTimeout = 120;

// The environment variable that gives the password when the settings name no password file.
inline constexpr char DatabasePasswordVariable[] = "OMV_DB_PASSWORD";

OMV_GENERAL_EXPORT DatabaseSettingsResult readDatabaseSettings(const QString &settingsFile);

struct OMV_GENERAL_EXPORT ReplicaSettingsResult
{
    std::optional<ReadReplica> replica; // none when the file has no [replica] group
    DatabaseSettingsError error;
    QStringList warnings;
    bool ok() const { return error.code == DatabaseSettingsError::Code::None; }
};

// Reads [replica] of a settings file that readDatabaseSettings accepted.
OMV_GENERAL_EXPORT ReplicaSettingsResult readReplicaSettings(const QString &settingsFile);

#pragma once
// Gives a Qt SQL connection the database, server and login of connection parameters, the driver
// options that hold the settings' time-outs, and, once open, the session the host gives every
// PostgreSQL connection. The host's connection (TADOConnection) and the dialogs' workers
// (SqlWorker) set up theirs alike.
#include "TConnectionParams.h"
#include "vcl_export.h"

#include <QSqlDatabase>
#include <QString>

OMV_VCL_EXPORT void applyConnectionParams(QSqlDatabase &db, const TConnectionParams &params);

// The connection for messages: "QSQLITE FILE" or "QPSQL HOST:PORT/DATABASE" (never the login).
OMV_VCL_EXPORT QString connectionDescription(const TConnectionParams &params);

// Qt's driver options for params, "KEY=VALUE;...": the settings' own, with the connect time-out
// (PostgreSQL) or the wait for a locked file (SQLite) of the settings.
OMV_VCL_EXPORT QString qtDriverOptions(const TConnectionParams &params);

// An open PostgreSQL connection gets the user's time zone and the statement time-out of params.
// Empty when done; otherwise why not, in Portuguese, naming the connection by description.
OMV_VCL_EXPORT QString setUpPostgresSession(QSqlDatabase &db, const TConnectionParams &params,
                                            const QString &description);

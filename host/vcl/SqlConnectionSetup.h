#pragma once
// Gives a Qt SQL connection the database, server and login of connection parameters. The
// connection options are left to the caller, which knows what its use needs.
#include "TConnectionParams.h"
#include "vcl_export.h"

#include <QSqlDatabase>

OMV_VCL_EXPORT void applyConnectionParams(QSqlDatabase &db, const TConnectionParams &params);

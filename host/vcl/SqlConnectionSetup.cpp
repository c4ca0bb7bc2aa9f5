#include "SqlConnectionSetup.h"

void applyConnectionParams(QSqlDatabase &db, const TConnectionParams &params)
{
    db.setDatabaseName(params.databaseName);
    db.setHostName(params.hostName);
    if (params.port > 0)
        db.setPort(params.port);
    db.setUserName(params.userName);
    db.setPassword(params.password);
}

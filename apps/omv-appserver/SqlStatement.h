#pragma once
// A statement a remote method runs, in the dialect of each engine. Values reach it only as bound
// parameters (":P_NAME").
#include <QString>

struct SqlStatement
{
    QString name;     // unique per server; a worker prepares each statement once under it
    QString sqlite;   // QSQLITE
    QString postgres; // QPSQL
};

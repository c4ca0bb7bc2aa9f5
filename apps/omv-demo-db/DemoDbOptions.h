#pragma once
// The command line of omv-demo-db: where to build the database, how big, from which seed.

#include "SqlDialect.h"

#include <QString>
#include <QStringList>

struct DemoDbOptions
{
    DemoEngine engine = DemoEngine::Sqlite;
    QString sqliteFile;   // --sqlite FILE
    QString pgConnection; // --pg "host=... port=... dbname=... user=..."
    QString passwordFile; // --password-file F; otherwise OMV_DB_PASSWORD
    qint64 orders = 10'000;
    qint64 products = 2'000;
    qint64 clients = 0; // --clients N; 0: as many as the orders call for
    quint64 seed = 1;
    bool replace = false; // overwrite an existing database
    bool quiet = false;   // no progress lines
};

struct DemoDbCommandLine
{
    enum class Action { Build, ShowHelp, Fail };

    Action action = Action::Fail;
    DemoDbOptions options;
    QString error; // for Fail

    // arguments with the program name first; see general/CommandLine.h for the common rules.
    static DemoDbCommandLine parse(const QStringList &arguments);
    static QString usage();
};

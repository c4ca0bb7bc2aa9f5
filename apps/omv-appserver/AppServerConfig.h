#pragma once
// How the server runs: the command line
//   omv-appserver --config FILE [--listen ADDR:PORT] [--workers N] [--token-file F]
// over the [appserver] group of the settings file, whose keys give the same and the limits:
//
//   [appserver]
//   listen=127.0.0.1:8211   where to listen (loopback unless a token file is given)
//   workers=8               worker threads, each with its own database connection, serving the
//                           requests that have arrived (1..256; default: the processor count,
//                           at most 16)
//   tokenFile=omv.token     the access token, relative to the settings file
//   connections=512         client connections open at once; past it the oldest idle one is
//                           closed, or the new one gets 503 with Retry-After
//   connectionsPerAddress=64  connections open at once from one client address
//   hosts=intranet.example  further names accepted in the Host header (loopback always is)
//   origins=http://a.example  web origins whose requests are served (any other Origin: 403)
//   maxBodyBytes=1048576    the largest request body (default 1 MiB)
//   readTimeoutMs=5000      a request's line, headers and body must arrive within this
//   requestTimeoutMs=10000  a call's wait for a worker and its query must end within this
//   keepAliveSeconds=5      an idle kept-alive connection is closed after this
//
// The command line wins over the file. The [database] group is read by readDatabaseSettings.
#include "ListenAddress.h"

#include <vcl/TConnectionParams.h>

#include <QString>
#include <QStringList>
#include <chrono>

struct ServerLimits
{
    int connections = 512;
    int connectionsPerAddress = 64;
    qint64 maxBodyBytes = 1024 * 1024;
    std::chrono::milliseconds readTimeout{5000};
    std::chrono::milliseconds requestTimeout{10000};
    std::chrono::seconds keepAlive{5};
};

// What the server accepts of a request's Host and Origin headers.
struct AcceptedNames
{
    QStringList hosts;   // lower case, without port; loopback names are accepted besides
    QStringList origins; // lower case, "scheme://host[:port]"
};

struct AppServerConfig
{
    QString settingsFile;
    ListenAddress listen;
    int workers = 0;
    QString tokenFile; // empty: no token is asked for (loopback only)
    ServerLimits limits;
    AcceptedNames accepted;
    TConnectionParams database;
};

struct AppServerConfigResult
{
    AppServerConfig config;
    QString error; // in Portuguese; empty when the configuration holds
    QStringList warnings; // accepted, but should change (a password file others may read)
    bool showUsage = false;
    bool ok() const { return error.isEmpty() && !showUsage; }
};

// arguments with the program name first; see general/CommandLine.h for the common rules.
AppServerConfigResult readAppServerConfig(const QStringList &arguments);
QString appServerUsage();

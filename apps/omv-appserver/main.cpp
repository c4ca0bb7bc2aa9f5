// omv-appserver: the application server of the order-movement screen. Serves the remote data
// module "Omv07230.rdmMovPed" over HTTP/JSON, reading the database of the settings file.
#include "AppServerConfig.h"
#include "HttpServer.h"
#include "MovPedModule.h"
#include "QtMessageLog.h"
#include "SqliteTuning.h"
#include "TerminationSignal.h"

#include <QCoreApplication>
#include <QSqlDatabase>

#include <csignal>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {
int fail(const QString &message, int code)
{
    std::fprintf(stderr, "omv-appserver: %s\n", message.toUtf8().constData());
    return code;
}
} // namespace

int main(int argc, char *argv[])
{
    std::signal(SIGPIPE, SIG_IGN);
    tuneSqliteForThreads();
    HttpServer *frontEnd = nullptr;
    std::atomic<bool> stopAsked{false};
    // First, before any thread: the other threads inherit the blocked signals.
    TerminationSignal termination([&] {
        stopAsked = true;
        if (frontEnd)
            frontEnd->stopGracefully();
    });

    routeQtMessagesToOneLine();
    QCoreApplication app(argc, argv); // the SQL drivers are plugins, found through it
    const AppServerConfigResult read = readAppServerConfig(app.arguments());
    if (read.showUsage) {
        std::printf("%s\n", appServerUsage().toUtf8().constData());
        return 0;
    }
    if (!read.error.isEmpty())
        return fail(read.error + u"\n"_s + appServerUsage(), 2);
    const AppServerConfig &config = read.config;
    // One line each, as the log's other warnings: nobody sees a box on a server.
    for (const QString &warning : read.warnings)
        std::fprintf(stderr, "aviso: %s\n", warning.toUtf8().constData());

    std::optional<AccessToken> token;
    if (!config.tokenFile.isEmpty()) {
        QString error;
        token = AccessToken::readFile(config.tokenFile, &error);
        if (!token)
            return fail(error, 2);
    }
    if (!QSqlDatabase::isDriverAvailable(config.database.driver))
        return fail(u"O driver de banco de dados %1 não está instalado."_s.arg(config.database.driver), 2);

    HttpServer server(config.limits, config.accepted, movPedModule(), config.database,
                      config.workers, std::move(token));
    // As the host does: a database that cannot be opened at the start stops the server (exit 4);
    // one lost later is answered 503 until it is back.
    if (const auto unavailable = server.startWorkers())
        return fail(unavailable->message, 4);
    const int port = server.bind(config.listen);
    if (port <= 0)
        return fail(u"Não foi possível escutar em %1: %2"_s.arg(
                        config.listen.toString(), QString::fromLocal8Bit(std::strerror(errno))),
                    1);
    ListenAddress bound = config.listen;
    bound.port = port;
    std::printf("omv-appserver: atendendo em http://%s\n", bound.toString().toUtf8().constData());
    std::fflush(stdout);

    frontEnd = &server;
    if (!stopAsked)
        server.serve();
    frontEnd = nullptr;
    return 0;
}

#pragma once
// The HTTP side of the server:
//   POST /rdm/<module>/<method>   body {"args":[...]}: a remote call, answered with an envelope
//   GET  /health                  200 while the database answers with the module's tables, else 503
// Every answer's body is a result envelope, errors included, with a fitting HTTP status.
//
// A few I/O threads read and write every connection (HttpSession); the workers (WorkerPool) run
// the calls, each on its own database connection. stopGracefully() stops taking connections,
// closes the idle ones and lets every request received be answered, with Connection: close;
// connections still waiting in the listen queue are taken and answered first.
#include "AccessToken.h"
#include "AppServerConfig.h"
#include "ConnectionRegistry.h"
#include "ServerContext.h"
#include "WorkerPool.h"

#include <boost/asio/ip/tcp.hpp>

#include <memory>
#include <optional>
#include <thread>
#include <vector>

struct RemoteDataModule;

class HttpServer
{
public:
    HttpServer(const ServerLimits &limits, const AcceptedNames &accepted,
               const RemoteDataModule &module, const TConnectionParams &database, int workers,
               std::optional<AccessToken> token);
    ~HttpServer();
    HttpServer(const HttpServer &) = delete;
    HttpServer &operator=(const HttpServer &) = delete;

    // Starts the workers; the error of their first look at the database, if any.
    std::optional<ServiceError> startWorkers();
    // The port listened on (the given one, or the system's pick for 0), or -1 with errno set.
    int bind(const ListenAddress &address);
    // Serves until stopGracefully; what was received is answered before it returns.
    void serve();
    // Safe from any thread.
    void stopGracefully();

private:
    struct Io;
    void accept();
    void take(boost::asio::ip::tcp::socket socket, int loop);
    void takeQueued();

    WorkerPool workers_;
    ConnectionRegistry registry_; // a shard per I/O loop
    ServerContext context_;
    std::unique_ptr<Io> io_;
};

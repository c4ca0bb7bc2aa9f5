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
//
// Why it is built so, and what it measured: the HTTP parsing and framing are Boost.Beast's; ours
// is the part a general library leaves open. A client that trickles its head, holds a body back
// behind `Expect: 100-continue` or sits idle must cost the others nothing, so I/O threads own the
// connections and never run SQL, a call reaches a worker only once it has wholly arrived, and the
// deadlines count from a request's first byte. Each worker keeps its own connection (no pool to
// wait on), and a worker that wrote a kept-alive answer itself hands nothing back to the I/O
// thread (a read stays pending under the call): that hand-back was the largest cost per request.
// `./omv bench server` (scripts/bench-server), side by side with nginx serving the same answer
// with its access log, on 15 cores: 0.98, 0.77 and 0.80 of nginx's requests per second at 16, 64
// and 256 connections, p99 0.14 to 1.55 ms; 400 clients sending a byte a second move the p99 at
// 16 connections 1.03 times. Against an nginx that writes no log: 0.94, 0.54, 0.63 (a sixth of
// the server's time is its own line per request).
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

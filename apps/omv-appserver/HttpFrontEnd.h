#pragma once
// The HTTP side of the server:
//   POST /rdm/<module>/<method>   body {"args":[...]}: a remote call, answered with an envelope
//   GET  /health                  200 while the database answers, else 503
// Every answer's body is a result envelope, errors included, with a fitting HTTP status. With a
// token, a request without "Authorization: Bearer <token>" gets 401 and nothing else.
//
// Connections are kept alive. While a request arrives, its connection waits in the request gate;
// once it is whole, one of the workers serves it: each worker is a thread with its own database
// connection, on which it runs the call itself (no hand-over between threads on the way). A
// request must arrive within the read time-out; the call's statement is bounded by the request
// time-out, which also counts the time the whole request waited for a free worker.
#include "AccessToken.h"
#include "AppServerConfig.h"
#include "RequestGate.h"

#include <vcl/TConnectionParams.h>

#include <httplib.h>

#include <atomic>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

class ConnectionStream;
class WorkerDatabase;
struct CallOutcome;
struct RemoteDataModule;
struct ServiceError;

class HttpFrontEnd : public httplib::Server
{
public:
    // Starts the workers (each connects to the database now).
    HttpFrontEnd(const ServerLimits &limits, const RemoteDataModule &module,
                 const TConnectionParams &database, int workers, std::optional<AccessToken> token);
    ~HttpFrontEnd() override;

    // The port listened on (the given one, or the system's pick for 0), or -1.
    int bind(const ListenAddress &address);
    // Serves until stopGracefully; the requests in flight are finished before it returns.
    void serve();
    // Safe from any thread.
    void stopGracefully();

private:
    struct Exchange;

    bool process_and_close_socket(int socket) override;
    void work(int index);
    void serveConnection(const std::shared_ptr<Connection> &connection, WorkerDatabase &database);
    HandlerResponse route(const httplib::Request &request, httplib::Response &response);
    void call(const httplib::Request &request, httplib::Response &response);
    void health(httplib::Response &response);
    HandlerResponse fillError(const httplib::Request &request, httplib::Response &response);
    void answer(httplib::Response &response, const ServiceError &error);
    static void closeAfterAnswer(httplib::Response &response);
    void writeUnparsedAnswer(ConnectionStream &stream, Exchange &exchange);

    ServerLimits limits_;
    const RemoteDataModule &module_;
    TConnectionParams database_;
    std::optional<AccessToken> token_;
    std::atomic<bool> stopping_{false};
    RequestGate gate_;
    std::vector<std::thread> workers_;

    // The exchange the calling connection thread is serving: the parser's callbacks (routing,
    // error answers, the log) run on that thread and share it through this.
    static thread_local Exchange *current_;
};

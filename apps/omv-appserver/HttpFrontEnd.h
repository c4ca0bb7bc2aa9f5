#pragma once
// The HTTP side of the server:
//   POST /rdm/<module>/<method>   body {"args":[...]}: a remote call, answered with an envelope
//   GET  /health                  200 while the database answers, else 503
// Every answer's body is a result envelope, errors included, with a fitting HTTP status. With a
// token, a request without "Authorization: Bearer <token>" gets 401 and nothing else.
//
// Connections are kept alive. Each is served by one connection thread; reading a request is
// bounded by the read time-out as a whole, and an idle connection is given up as soon as another
// one waits for a thread. Database work goes to the worker pool and is bounded by the request
// time-out.
#include "AccessToken.h"
#include "AppServerConfig.h"

#include <httplib.h>

#include <atomic>
#include <optional>
#include <string_view>

class ConnectionStream;
class ConnectionThreads;
class DatabaseWorkerPool;
struct CallOutcome;
struct RemoteDataModule;
struct ServiceError;

class HttpFrontEnd : public httplib::Server
{
public:
    HttpFrontEnd(const ServerLimits &limits, const RemoteDataModule &module,
                 DatabaseWorkerPool &workers, std::optional<AccessToken> token);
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
    HandlerResponse route(const httplib::Request &request, httplib::Response &response);
    void call(const httplib::Request &request, httplib::Response &response);
    void health(httplib::Response &response);
    HandlerResponse fillError(const httplib::Request &request, httplib::Response &response);
    void answer(httplib::Response &response, const ServiceError &error);
    static void closeAfterAnswer(httplib::Response &response);
    void writeUnparsedAnswer(ConnectionStream &stream, Exchange &exchange);

    ServerLimits limits_;
    const RemoteDataModule &module_;
    DatabaseWorkerPool &workers_;
    std::optional<AccessToken> token_;
    ConnectionThreads *threads_ = nullptr; // owned by httplib::Server once it takes the queue
    std::atomic<bool> stopping_{false};

    // The exchange the calling connection thread is serving: the parser's callbacks (routing,
    // error answers, the log) run on that thread and share it through this.
    static thread_local Exchange *current_;
};

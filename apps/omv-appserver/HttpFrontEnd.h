#pragma once
// The HTTP side of the server:
//   POST /rdm/<module>/<method>   body {"args":[...]}: a remote call, answered with an envelope
//   GET  /health                  200 while the database answers, else 503
// Every answer's body is a result envelope, errors included, with a fitting HTTP status. With a
// token, a request without "Authorization: Bearer <token>" gets 401 and nothing else.
//
// Connections are kept alive. While a request arrives, its connection waits in the request gate;
// once it is whole, one of the workers serves it: each worker is a thread with its own database
// connection, on which it reads the request (HttpRequestHead), runs the call and writes the
// answer itself (no hand-over between threads on the way). A request must arrive within the
// read time-out; the call's statement is bounded by the request time-out, which also counts
// the time the whole request waited for a free worker.
#include "AccessToken.h"
#include "AppServerConfig.h"
#include "Listener.h"
#include "RequestGate.h"

#include <vcl/TConnectionParams.h>

#include <QByteArray>

#include <atomic>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

class ConnectionStream;
struct HttpRequestHead;
class WorkerDatabase;
struct RemoteDataModule;
struct RemoteMethod;
struct ServiceError;

class HttpFrontEnd
{
public:
    // Starts the workers (each connects to the database now).
    HttpFrontEnd(const ServerLimits &limits, const RemoteDataModule &module,
                 const TConnectionParams &database, int workers, std::optional<AccessToken> token);
    ~HttpFrontEnd();
    HttpFrontEnd(const HttpFrontEnd &) = delete;
    HttpFrontEnd &operator=(const HttpFrontEnd &) = delete;

    // The port listened on (the given one, or the system's pick for 0), or -1.
    int bind(const ListenAddress &address);
    // Serves until stopGracefully; the requests in flight are finished before it returns.
    void serve();
    // Safe from any thread.
    void stopGracefully();

private:
    struct Exchange;

    void work(int index);
    void serveConnection(const std::shared_ptr<Connection> &connection, WorkerDatabase &database,
                         HttpRequestHead &head, std::string &output);
    RequestGate::After serveRequest(ConnectionStream &stream, HttpRequestHead &head,
                                    Exchange &exchange);
    void respond(ConnectionStream &stream, HttpRequestHead &head, Exchange &exchange);
    bool receiveBody(ConnectionStream &stream, HttpRequestHead &head, Exchange &exchange);
    void call(const HttpRequestHead &head, std::string_view body, Exchange &exchange);
    void health(Exchange &exchange);
    void answer(Exchange &exchange, const ServiceError &error);
    void refuseUnread(Exchange &exchange, bool timedOut);
    const RemoteMethod *methodNamed(std::string_view name) const;

    ServerLimits limits_;
    const RemoteDataModule &module_;
    std::string moduleName_; // UTF-8, as paths name it
    std::vector<std::pair<std::string, const RemoteMethod *>> methods_;
    TConnectionParams database_;
    std::optional<AccessToken> token_;
    std::atomic<bool> stopping_{false};
    Listener listener_;
    RequestGate gate_;
    std::vector<std::thread> workers_;
};

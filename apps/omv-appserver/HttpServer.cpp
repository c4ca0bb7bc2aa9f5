#include "HttpServer.h"

#include "HttpSession.h"
#include "RemoteDataModule.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/executor_work_guard.hpp>

#include <algorithm>
#include <cerrno>

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using boost::system::error_code;

namespace {
// Reading and writing sockets is light beside the calls: a third of the processors serve every
// connection, each thread with an event loop of its own (no locking between them).
int ioThreadCount()
{
    return std::clamp(int(std::thread::hardware_concurrency()) / 3, 1, 8);
}
} // namespace

struct HttpServer::Io
{
    using Guard = asio::executor_work_guard<asio::io_context::executor_type>;

    Io()
    {
        for (int i = 0; i < ioThreadCount(); ++i) {
            loops.push_back(std::make_unique<asio::io_context>(1));
            guards.emplace_back(loops.back()->get_executor());
        }
        acceptor = std::make_unique<tcp::acceptor>(*loops.front());
    }
    // The loop the next connection lives on (and the registry's shard of it).
    int next() { return int(nextLoop++ % loops.size()); }

    std::vector<std::unique_ptr<asio::io_context>> loops; // the first also accepts
    std::vector<Guard> guards; // each loop runs until the server stops, with or without connections
    size_t nextLoop = 0;
    std::unique_ptr<tcp::acceptor> acceptor;
};

HttpServer::HttpServer(const ServerLimits &limits, const AcceptedNames &accepted,
                       const RemoteDataModule &module, const TConnectionParams &database,
                       int workers, std::optional<AccessToken> token)
    : workers_(database, workers, limits.requestTimeout),
      registry_(limits.connections, limits.connectionsPerAddress, ioThreadCount()),
      context_{limits, accepted, std::move(token), module, module.name.toStdString(), {}, workers_, registry_},
      io_(std::make_unique<Io>())
{
    for (const RemoteMethod &method : module.methods)
        context_.methods.emplace_back(method.name.toStdString(), &method);
}

HttpServer::~HttpServer()
{
    for (auto &loop : io_->loops)
        loop->stop();
    workers_.stop();
}

std::optional<ServiceError> HttpServer::startWorkers()
{
    return workers_.start();
}

int HttpServer::bind(const ListenAddress &address)
{
    error_code error;
    const std::string host = address.host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0
                                 ? std::string("127.0.0.1")
                                 : address.host.toStdString();
    const tcp::endpoint endpoint(asio::ip::make_address(host, error), quint16(address.port));
    if (error) {
        errno = EINVAL;
        return -1;
    }
    tcp::acceptor &acceptor = *io_->acceptor;
    acceptor.open(endpoint.protocol(), error);
    if (!error)
        acceptor.set_option(tcp::acceptor::reuse_address(true), error);
    if (!error)
        acceptor.bind(endpoint, error);
    if (!error)
        acceptor.listen(asio::socket_base::max_listen_connections, error);
    if (error) {
        errno = error.value();
        return -1;
    }
    return acceptor.local_endpoint().port();
}

void HttpServer::accept()
{
    // Each connection lives on one loop, whose one thread runs all its handlers.
    const int loop = io_->next();
    io_->acceptor->async_accept(*io_->loops[size_t(loop)], [this, loop](error_code error, tcp::socket socket) {
        if (error == asio::error::operation_aborted)
            return;
        // A connection taken just before the stop is served like those left in the queue.
        if (!error)
            take(std::move(socket), loop);
        if (!context_.stopping && io_->acceptor->is_open())
            accept();
    });
}

void HttpServer::take(tcp::socket socket, int loop)
{
    error_code error;
    socket.set_option(tcp::no_delay(true), error);
    const tcp::endpoint peer = socket.remote_endpoint(error);
    if (error)
        return; // the client has gone already
    const std::string address = peer.address().to_string();
    if (registry_.admit(address))
        std::make_shared<HttpSession>(std::move(socket), context_, address, loop)->start();
    else
        HttpSession::refuse(std::move(socket));
}

// The connections the kernel has completed but the server not yet taken: closing the listener
// would reset them, so they are taken now, without waiting, and served as any other after the
// stop (their answers say Connection: close).
void HttpServer::takeQueued()
{
    tcp::acceptor &acceptor = *io_->acceptor;
    error_code error;
    acceptor.non_blocking(true, error);
    if (error)
        return;
    for (;;) {
        const int loop = io_->next();
        tcp::socket socket(*io_->loops[size_t(loop)]);
        acceptor.accept(socket, error);
        if (error == asio::error::would_block || error == asio::error::try_again)
            return;
        if (error == asio::error::interrupted || error == asio::error::connection_aborted)
            continue;
        if (error)
            return; // out of descriptors or the like: what is left cannot be taken
        take(std::move(socket), loop);
    }
}

void HttpServer::serve()
{
    accept();
    std::vector<std::thread> threads;
    for (size_t i = 1; i < io_->loops.size(); ++i)
        threads.emplace_back([loop = io_->loops[i].get()] { loop->run(); });
    io_->loops.front()->run();
    for (std::thread &thread : threads)
        thread.join();
    // Every connection has ended: the workers have nothing left.
    workers_.stop();
}

void HttpServer::stopGracefully()
{
    asio::post(*io_->loops.front(), [this] {
        context_.stopping = true;
        error_code ignored;
        // The accept under way ends; one that has already taken a connection still hands it
        // over (its handler is queued before the step below).
        io_->acceptor->cancel(ignored);
        takeQueued();
        asio::post(*io_->loops.front(), [this] {
            takeQueued(); // what came in meanwhile
            error_code closeError;
            io_->acceptor->close(closeError);
            registry_.stop();
            // Each loop now ends once its last connection has.
            for (Io::Guard &guard : io_->guards)
                guard.reset();
        });
    });
}

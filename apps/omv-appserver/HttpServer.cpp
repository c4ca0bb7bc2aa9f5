#include "HttpServer.h"

#include "HttpSession.h"
#include "RemoteDataModule.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>

#include <algorithm>
#include <cerrno>

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using boost::system::error_code;

namespace {
// Reading and writing sockets is light: a few threads serve every connection.
int ioThreadCount()
{
    return std::clamp(int(std::thread::hardware_concurrency()) / 4, 1, 4);
}
} // namespace

struct HttpServer::Io
{
    asio::io_context context{ioThreadCount()};
    tcp::acceptor acceptor{context};
};

HttpServer::HttpServer(const ServerLimits &limits, const AcceptedNames &accepted,
                       const RemoteDataModule &module, const TConnectionParams &database,
                       int workers, std::optional<AccessToken> token)
    : workers_(database, workers, limits.requestTimeout),
      registry_(limits.connections, limits.connectionsPerAddress),
      context_{limits, accepted, std::move(token), module, module.name.toStdString(), {}, workers_, registry_},
      io_(std::make_unique<Io>())
{
    for (const RemoteMethod &method : module.methods)
        context_.methods.emplace_back(method.name.toStdString(), &method);
}

HttpServer::~HttpServer()
{
    io_->context.stop();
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
    tcp::acceptor &acceptor = io_->acceptor;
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
    // Each connection on a strand of its own: its handlers never run at once, on any I/O thread.
    io_->acceptor.async_accept(asio::make_strand(io_->context), [this](error_code error, tcp::socket socket) {
        if (error == asio::error::operation_aborted || !io_->acceptor.is_open())
            return;
        if (!error) {
            socket.set_option(tcp::no_delay(true), error);
            error_code peerError;
            const tcp::endpoint peer = socket.remote_endpoint(peerError);
            const std::string address = peerError ? std::string() : peer.address().to_string();
            if (!peerError && registry_.admit(address))
                std::make_shared<HttpSession>(std::move(socket), context_, address)->start();
            else if (!peerError && !context_.stopping)
                HttpSession::refuse(std::move(socket));
        }
        accept();
    });
}

void HttpServer::serve()
{
    accept();
    std::vector<std::thread> threads;
    for (int i = 1; i < ioThreadCount(); ++i)
        threads.emplace_back([this] { io_->context.run(); });
    io_->context.run();
    for (std::thread &thread : threads)
        thread.join();
    // Every connection has ended: the workers have nothing left.
    workers_.stop();
}

void HttpServer::stopGracefully()
{
    asio::post(io_->context, [this] {
        context_.stopping = true;
        error_code ignored;
        io_->acceptor.close(ignored);
        registry_.stop();
    });
}

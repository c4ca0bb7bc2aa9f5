/*
 * Opens a listening TCP socket and hands accepted descriptors to a callback until told to stop.
 * bind must succeed first, because acceptUntilStopped returns at once while socket_ is negative.
 * The accept loop sleeps in poll on two descriptors, the socket and an eventfd, and stop ends it
 * by making the eventfd readable.
 */
#include "Listener.h"

#include <QByteArray>

#include <cerrno>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
constexpr int listenBacklog = 1024;

int boundPort(int socket)
{
    // sockaddr_storage has room for either family; ss_family then tells which layout to read the
    // port from.
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (::getsockname(socket, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        return -1;
    if (address.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6 &>(address).sin6_port);
    return ntohs(reinterpret_cast<const sockaddr_in &>(address).sin_port);
}
} // namespace

Listener::Listener() : wake_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

Listener::~Listener()
{
    if (socket_ >= 0)
        ::close(socket_);
    if (wake_ >= 0)
        ::close(wake_);
}

int Listener::bind(const ListenAddress &address)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE;
    addrinfo *found = nullptr;
    const QByteArray host = address.host.toUtf8();
    const QByteArray port = QByteArray::number(address.port);
    if (::getaddrinfo(host.constData(), port.constData(), &hints, &found) != 0) {
        errno = EADDRNOTAVAIL;
        return -1;
    }
    int result = -1;
    // Tries the resolved addresses in turn and keeps the first that both binds and listens; a name
    // such as localhost can resolve to several.
    for (const addrinfo *candidate = found; candidate && result < 0; candidate = candidate->ai_next) {
        const int fd = ::socket(candidate->ai_family, candidate->ai_socktype | SOCK_CLOEXEC,
                                candidate->ai_protocol);
        if (fd < 0)
            continue;
        // SO_REUSEADDR so a restart finds its port again at once; never SO_REUSEPORT, which
        // would let a second server share the port unnoticed.
        int yes = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        if (::bind(fd, candidate->ai_addr, candidate->ai_addrlen) == 0 &&
            ::listen(fd, listenBacklog) == 0) {
            socket_ = fd;
            result = boundPort(fd);
        } else {
            // close may overwrite errno, and the caller is to see why bind or listen failed.
            const int error = errno;
            ::close(fd);
            errno = error;
        }
    }
    ::freeaddrinfo(found);
    return result;
}

void Listener::acceptUntilStopped(const std::function<void(int)> &admit)
{
    pollfd entries[2] = {{socket_, POLLIN, 0}, {wake_, POLLIN, 0}};
    while (socket_ >= 0) {
        if (::poll(entries, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        // Checked before the socket, so a stop wins over connections still queued. The eventfd is
        // not read back, so it stays readable and a later call returns at once too.
        if (entries[1].revents)
            return;
        if (!entries[0].revents)
            continue;
        const int client = ::accept4(socket_, nullptr, nullptr, SOCK_CLOEXEC);
        // On other accept errors, such as a client that has already gone, the loop just polls
        // again. Without the pause below, a lack of descriptors would make it spin, since the
        // queued connection keeps the socket readable.
        if (client >= 0)
            admit(client);
        else if (errno == EMFILE || errno == ENFILE)
            ::poll(nullptr, 0, 10); // out of descriptors: a moment for some to be closed
    }
}

void Listener::stop()
{
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(wake_, &one, sizeof one);
}

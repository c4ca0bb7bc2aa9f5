#include "ConnectionStream.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <sys/socket.h>

namespace {

constexpr size_t inputChunk = 16 * 1024;

int millisecondsUntil(ConnectionStream::Clock::time_point until)
{
    // Rounded up, so that a wait that times out has reached the deadline.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - ConnectionStream::Clock::now());
    return int(std::clamp<long long>(left.count(), 0, 1000 * 1000));
}

bool pollFor(int socket, short events, int timeoutMs)
{
    pollfd entry{socket, events, 0};
    for (;;) {
        const int ready = ::poll(&entry, 1, timeoutMs);
        if (ready < 0 && errno == EINTR)
            continue;
        return ready > 0;
    }
}

} // namespace

ConnectionStream::ConnectionStream(Connection &connection, std::chrono::milliseconds writeTimeout,
                                   std::string &output)
    : connection_(connection), writeTimeout_(writeTimeout), output_(output)
{
    output_.clear();
}

bool ConnectionStream::receiveMore()
{
    Connection &c = connection_;
    if (!flush())
        return false;
    c.compact();
    for (;;) {
        if (c.endOfInput)
            return false;
        if (!pollFor(c.socket, POLLIN, millisecondsUntil(c.readDeadline))) {
            deadlinePassed_ = Clock::now() >= c.readDeadline;
            return false;
        }
        char chunk[inputChunk];
        const ssize_t got = ::recv(c.socket, chunk, sizeof chunk, 0);
        if (got > 0) {
            c.input.append(chunk, size_t(got));
            return true;
        }
        if (got == 0)
            c.endOfInput = true;
        else if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)
            return false;
    }
}

bool ConnectionStream::flush()
{
    const char *data = output_.data();
    size_t size = output_.size();
    while (size > 0 && !failed_) {
        const ssize_t sent = ::send(connection_.socket, data, size, MSG_NOSIGNAL);
        if (sent > 0) {
            data += sent;
            size -= size_t(sent);
        } else if (sent < 0 && errno == EINTR) {
            continue;
        } else if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!pollFor(connection_.socket, POLLOUT, int(writeTimeout_.count())))
                failed_ = true;
        } else {
            failed_ = true;
        }
    }
    output_.clear();
    return !failed_;
}

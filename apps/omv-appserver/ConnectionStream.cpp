#include "ConnectionStream.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr size_t inputChunk = 16 * 1024;
constexpr size_t outputChunk = 64 * 1024;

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

ConnectionStream::ConnectionStream(Connection &connection, std::chrono::milliseconds writeTimeout)
    : connection_(connection), writeTimeout_(writeTimeout)
{
}

void ConnectionStream::beginRequest()
{
    deadlinePassed_ = false;
    requestBytes_ = 0;
    answerBytes_ = 0;
}

bool ConnectionStream::waitReadable(Clock::time_point until) const
{
    return pollFor(connection_.socket, POLLIN, millisecondsUntil(until));
}

bool ConnectionStream::is_readable() const
{
    return connection_.requestStarted() || waitReadable(connection_.readDeadline);
}

bool ConnectionStream::is_writable() const
{
    return pollFor(connection_.socket, POLLOUT, int(writeTimeout_.count()));
}

ssize_t ConnectionStream::read(char *ptr, size_t size)
{
    if (inputClosed_)
        return -1;
    if (size == 0)
        return 0;
    Connection &c = connection_;
    if (!c.requestStarted()) {
        if (!output_.empty() && !flush())
            return -1;
        c.compact();
        ssize_t got = 0;
        for (;;) {
            if (c.endOfInput)
                break;
            if (!waitReadable(c.readDeadline)) {
                deadlinePassed_ = Clock::now() >= c.readDeadline;
                break;
            }
            char chunk[inputChunk];
            got = ::recv(c.socket, chunk, sizeof chunk, 0);
            if (got > 0) {
                c.input.assign(chunk, size_t(got));
                break;
            }
            if (got == 0)
                c.endOfInput = true;
            else if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)
                break;
        }
        if (got <= 0) {
            inputClosed_ = true;
            return -1;
        }
    }
    const size_t taken = std::min(size, c.input.size() - c.inputPos);
    std::copy_n(c.input.data() + c.inputPos, taken, ptr);
    c.inputPos += taken;
    requestBytes_ += taken;
    return ssize_t(taken);
}

ssize_t ConnectionStream::write(const char *ptr, size_t size)
{
    if (failed_)
        return -1;
    answerBytes_ += size;
    if (output_.size() + size <= outputChunk) {
        output_.append(ptr, size);
        return ssize_t(size);
    }
    if (!flush() || !sendAll(ptr, size))
        return -1;
    return ssize_t(size);
}

bool ConnectionStream::flush()
{
    if (output_.empty())
        return !failed_;
    const bool sent = sendAll(output_.data(), output_.size());
    output_.clear();
    return sent;
}

bool ConnectionStream::sendAll(const char *data, size_t size)
{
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
    return !failed_;
}

// The server never looks at client addresses (nor logs them): the parser gets none.
void ConnectionStream::get_remote_ip_and_port(std::string &ip, int &port) const
{
    ip.clear();
    port = 0;
}

void ConnectionStream::get_local_ip_and_port(std::string &ip, int &port) const
{
    ip.clear();
    port = 0;
}

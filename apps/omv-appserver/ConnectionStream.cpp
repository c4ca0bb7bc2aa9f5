/*
 * Buffers one socket in both directions for the HTTP parser, with poll() bounding the waits. The
 * expected order for a request is waitForRequest(), beginRequest(), then the parser's read() and
 * write(), and a flush() for what is still gathered. Input is kept between requests, because one
 * recv may bring the end of a request and the start of the next. The owner must call close() in
 * the end, as no destructor closes the socket.
 */
#include "ConnectionStream.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr size_t inputChunk = 16 * 1024;
constexpr size_t outputChunk = 64 * 1024;
constexpr auto pollSlice = std::chrono::milliseconds(100);

int millisecondsUntil(ConnectionStream::Clock::time_point until)
{
    // Rounded up, so that a wait that times out has reached the deadline.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - ConnectionStream::Clock::now());
    // A passed deadline gives 0, a poll that only looks; 1.5 ms left gives 2. The upper bound lets
    // the default deadline, time_point::max(), fit an int.
    return int(std::clamp<long long>(left.count(), 0, 1000 * 1000));
}

bool pollFor(int socket, short events, int timeoutMs)
{
    pollfd entry{socket, events, 0};
    for (;;) {
        const int ready = ::poll(&entry, 1, timeoutMs);
        if (ready < 0 && errno == EINTR)
            continue;
        // A time-out and a poll error both give false. A hang-up counts as ready, so it is the
        // recv or send that follows which finds it.
        return ready > 0;
    }
}

void addressOf(const sockaddr_storage &address, socklen_t length, std::string &ip, int &port)
{
    char host[NI_MAXHOST] = {};
    char service[NI_MAXSERV] = {};
    if (::getnameinfo(reinterpret_cast<const sockaddr *>(&address), length, host, sizeof host,
                      service, sizeof service, NI_NUMERICHOST | NI_NUMERICSERV) == 0) {
        ip = host;
        port = std::atoi(service);
    }
}

} // namespace

ConnectionStream::ConnectionStream(int socket, std::chrono::milliseconds writeTimeout)
    : socket_(socket), writeTimeout_(writeTimeout)
{
}

bool ConnectionStream::waitForRequest(std::chrono::milliseconds idle,
                                      const std::function<bool()> &giveUp)
{
    if (failed_ || inputClosed_)
        return false;
    if (inputPos_ < input_.size())
        return true; // the next request came with the last one
    const Clock::time_point until = Clock::now() + idle;
    for (;;) {
        // Waiting in slices of 100 ms is what lets giveUp() be asked while the client is silent.
        const Clock::time_point slice = std::min(until, Clock::now() + pollSlice);
        if (waitReadable(slice))
            return true;
        if (Clock::now() >= until || giveUp())
            return waitReadable(Clock::now()); // what has arrived by now is still served
    }
}

void ConnectionStream::beginRequest(Clock::time_point readDeadline)
{
    // The counts restart here, so receivedAnything() and sentAnything() speak of the current
    // request only. Bytes left in input_ are kept and count once the parser reads them.
    readDeadline_ = readDeadline;
    deadlinePassed_ = false;
    requestBytes_ = 0;
    answerBytes_ = 0;
}

bool ConnectionStream::waitReadable(Clock::time_point until) const
{
    return pollFor(socket_, POLLIN, millisecondsUntil(until));
}

bool ConnectionStream::is_readable() const
{
    // Buffered bytes are looked at first: poll() knows only of those still in the socket.
    return inputPos_ < input_.size() || waitReadable(readDeadline_);
}

bool ConnectionStream::is_writable() const
{
    return pollFor(socket_, POLLOUT, int(writeTimeout_.count()));
}

ssize_t ConnectionStream::read(char *ptr, size_t size)
{
    if (inputClosed_)
        return -1;
    if (size == 0)
        return 0;
    if (inputPos_ >= input_.size()) {
        // The client may be waiting for the gathered answer before it sends more, so that goes out
        // before this waits for input.
        if (!output_.empty() && !flush())
            return -1;
        if (!waitReadable(readDeadline_)) {
            // The wait can also fail on a poll error, so the clock decides whether the deadline is
            // to blame. Either way the input is closed for good.
            deadlinePassed_ = Clock::now() >= readDeadline_;
            inputClosed_ = true;
            return -1;
        }
        // The buffer is refilled only when fully read, so no unread byte is overwritten.
        input_.resize(inputChunk);
        ssize_t got;
        do {
            got = ::recv(socket_, input_.data(), input_.size(), 0);
        } while (got < 0 && errno == EINTR);
        if (got <= 0) {
            input_.clear();
            inputPos_ = 0;
            inputClosed_ = true;
            return -1;
        }
        input_.resize(size_t(got));
        inputPos_ = 0;
    }
    const size_t taken = std::min(size, input_.size() - inputPos_);
    std::copy_n(input_.data() + inputPos_, taken, ptr);
    inputPos_ += taken;
    requestBytes_ += taken;
    return ssize_t(taken);
}

ssize_t ConnectionStream::write(const char *ptr, size_t size)
{
    if (failed_)
        return -1;
    // Counted when accepted, not when sent: sentAnything() is true while the answer still sits in
    // output_.
    answerBytes_ += size;
    if (output_.size() + size <= outputChunk) {
        output_.append(ptr, size);
        return ssize_t(size);
    }
    // The gathered bytes must leave first to keep the order. With 60000 gathered, 10000 more would
    // pass 65536, so both are sent now, the new ones without a copy.
    if (!flush() || !sendAll(ptr, size))
        return -1;
    return ssize_t(size);
}

bool ConnectionStream::flush()
{
    if (output_.empty())
        return !failed_;
    const bool sent = sendAll(output_.data(), output_.size());
    // Cleared even after a failure: part may have gone out, and sending it again would repeat
    // bytes.
    output_.clear();
    return sent;
}

bool ConnectionStream::sendAll(const char *data, size_t size)
{
    while (size > 0) {
        // The time-out applies to each wait, not to the whole answer, so a slow client that keeps
        // reading is not cut off.
        if (!pollFor(socket_, POLLOUT, int(writeTimeout_.count()))) {
            failed_ = true;
            return false;
        }
        // MSG_NOSIGNAL makes a closed peer an error here instead of a SIGPIPE, which by default
        // ends the process.
        const ssize_t sent = ::send(socket_, data, size, MSG_NOSIGNAL);
        if (sent < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (sent <= 0) {
            failed_ = true;
            return false;
        }
        data += sent;
        size -= size_t(sent);
    }
    return true;
}

void ConnectionStream::close(bool unreadInput)
{
    flush();
    if (unreadInput) {
        ::shutdown(socket_, SHUT_WR);
        // Closing with unread bytes can make TCP send a reset, which may discard the answer before
        // the client reads it; hence this draining.
        const Clock::time_point until = Clock::now() + std::chrono::milliseconds(500);
        char scratch[inputChunk];
        while (waitReadable(until)) {
            const ssize_t got = ::recv(socket_, scratch, sizeof scratch, 0);
            if (got <= 0 && !(got < 0 && errno == EINTR))
                break;
        }
    }
    ::close(socket_);
    socket_ = -1;
}

// The parser asks for both addresses on every request; they are looked up once.
void ConnectionStream::get_remote_ip_and_port(std::string &ip, int &port) const
{
    // A port of -1 means not looked up yet. A failed lookup leaves it so, and the next call tries
    // again.
    if (remotePort_ < 0) {
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        if (::getpeername(socket_, reinterpret_cast<sockaddr *>(&address), &length) == 0)
            addressOf(address, length, remoteIp_, remotePort_);
    }
    ip = remoteIp_;
    port = remotePort_;
}

void ConnectionStream::get_local_ip_and_port(std::string &ip, int &port) const
{
    if (localPort_ < 0) {
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        if (::getsockname(socket_, reinterpret_cast<sockaddr *>(&address), &length) == 0)
            addressOf(address, length, localIp_, localPort_);
    }
    ip = localIp_;
    port = localPort_;
}

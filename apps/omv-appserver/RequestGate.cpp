/*
 * Hands each accepted socket from an epoll set to a worker once its request is ready to be served.
 * admit() registers it; a worker in next() claims an event, reads without blocking, and either
 * returns the connection or puts it back through finished(). A sweeper thread closes idle sockets
 * and queues overdue requests on timedOut_, which an eventfd in the same epoll set announces. The
 * busy flag, changed under the shard's lock, gives a connection one holder at a time. Where both
 * locks are held, the shard's is taken first, then timedOutMutex_.
 */
#include "RequestGate.h"

#include "RequestFraming.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = Connection::Clock;
constexpr size_t receiveChunk = 16 * 1024;
constexpr auto sweepInterval = std::chrono::milliseconds(20);
constexpr int waitSliceMs = 50;
constexpr auto drainTime = std::chrono::milliseconds(500);
// The key of an epoll event: the socket and the generation of the connection on it, so an event
// that comes late for a closed connection is never taken for a new one on the same socket.
constexpr std::uint64_t timedOutKey = ~std::uint64_t(0);

// Socket 7 with generation 3 gives 0x0000000300000007; claim() takes the socket back from the low
// 32 bits. In timedOutKey those bits are all set, which as an int is -1, never an open socket.
std::uint64_t keyOf(int socket, std::uint64_t generation)
{
    return (generation << 32) | std::uint32_t(socket);
}

} // namespace

RequestGate::RequestGate(const ServerLimits &limits)
    : limits_(limits),
      epoll_(::epoll_create1(EPOLL_CLOEXEC)),
      timedOutSignal_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC | EFD_SEMAPHORE))
{
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.u64 = timedOutKey;
    ::epoll_ctl(epoll_, EPOLL_CTL_ADD, timedOutSignal_, &event);
    sweeper_ = std::thread([this] {
        while (!sweeperDone_) {
            std::this_thread::sleep_for(sweepInterval);
            sweep();
        }
    });
}

RequestGate::~RequestGate()
{
    stop();
    // The sweeper is joined before the descriptors are closed, since sweep() closes sockets and
    // writes to the eventfd itself.
    sweeperDone_ = true;
    sweeper_.join();
    for (Shard &shard : shards_) {
        std::lock_guard lock(shard.mutex);
        for (auto &[socket, entry] : shard.entries)
            ::close(socket);
    }
    ::close(timedOutSignal_);
    ::close(epoll_);
}

void RequestGate::admit(int socket)
{
    if (stopping_ || open_.fetch_add(1) >= limits_.connections) {
        if (!stopping_)
            open_.fetch_sub(1);
        ::close(socket);
        return;
    }
    int yes = 1;
    ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    ::fcntl(socket, F_SETFL, ::fcntl(socket, F_GETFL) | O_NONBLOCK);
    Entry entry;
    entry.connection = std::make_shared<Connection>(socket);
    entry.connection->idleDeadline = Clock::now() + limits_.readTimeout;
    entry.generation = ++generations_;
    epoll_event event{};
    event.events = EPOLLIN | EPOLLRDHUP | EPOLLONESHOT;
    event.data.u64 = keyOf(socket, entry.generation);
    Shard &shard = shardOf(socket);
    // Held from before the socket joins the epoll set until its entry exists: an event may reach
    // another worker at once, and claim() then waits for this lock instead of finding no entry.
    std::lock_guard lock(shard.mutex);
    ::epoll_ctl(epoll_, EPOLL_CTL_ADD, socket, &event);
    shard.entries.emplace(socket, std::move(entry));
}

void RequestGate::rearm(const Entry &entry)
{
    // EPOLLONESHOT turns the socket off after one event, so without this call it would stay
    // silent. EPOLL_CTL_MOD looks at its state anew: bytes that came in while it was busy raise an
    // event at once.
    epoll_event event{};
    event.events = EPOLLIN | EPOLLRDHUP | EPOLLONESHOT;
    event.data.u64 = keyOf(entry.connection->socket, entry.generation);
    ::epoll_ctl(epoll_, EPOLL_CTL_MOD, entry.connection->socket, &event);
}

void RequestGate::closeLocked(Shard &shard, int socket)
{
    // The entry goes before the socket is closed: once closed, its number can be given to a new
    // connection, and admit()'s emplace would not replace an entry still standing under it.
    shard.entries.erase(socket);
    open_.fetch_sub(1);
    ::shutdown(socket, SHUT_RDWR);
    ::close(socket);
}

std::shared_ptr<Connection> RequestGate::claim(std::uint64_t key)
{
    if (key == timedOutKey) {
        // This event is not one-shot, so one count can wake several workers. In semaphore mode
        // each read takes 1 from the count; a worker that comes too late reads nothing and returns
        // null.
        std::lock_guard lock(timedOutMutex_);
        std::uint64_t count = 0;
        if (::read(timedOutSignal_, &count, sizeof count) != sizeof count || timedOut_.empty())
            return nullptr;
        auto connection = std::move(timedOut_.front());
        timedOut_.pop_front();
        return connection;
    }
    const int socket = int(key & 0xffffffffu);
    Shard &shard = shardOf(socket);
    std::lock_guard lock(shard.mutex);
    const auto found = shard.entries.find(socket);
    if (found == shard.entries.end() || keyOf(found->first, found->second.generation) != key ||
        found->second.busy)
        return nullptr;
    found->second.busy = true;
    return found->second.connection;
}

void RequestGate::receive(Connection &connection) const
{
    // Noted before reading, so the deadline is set when a request's first bytes come in and later
    // pieces do not push it back.
    const bool started = connection.requestStarted();
    connection.compact();
    char chunk[receiveChunk];
    for (;;) {
        const ssize_t got = ::recv(connection.socket, chunk, sizeof chunk, 0);
        if (got > 0) {
            connection.input.append(chunk, size_t(got));
            // A short read means the socket is most likely empty: 40,000 waiting bytes can come as
            // 16,384, 16,384 and 7,232, and the third ends the loop. What comes later raises an
            // event after rearm().
            if (size_t(got) < receiveChunk || connection.input.size() > inputLimit())
                break;
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        if (got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK))
            connection.endOfInput = true;
        break;
    }
    if (connection.draining)
        connection.input.clear();
    if (!started && connection.requestStarted())
        connection.readDeadline = Clock::now() + limits_.readTimeout;
}

size_t RequestGate::inputLimit() const
{
    return maxRequestHeaderBytes + size_t(limits_.maxBodyBytes);
}

bool RequestGate::isReady(const Connection &connection) const
{
    if (connection.draining || !connection.requestStarted())
        return false;
    // Input that has ended or passed the limit counts as ready though it may not be whole, so a
    // worker answers it now instead of leaving it to its deadline.
    return connection.endOfInput || connection.unread().size() > inputLimit() ||
           requestFraming(connection.unread(), std::uint64_t(limits_.maxBodyBytes)) == Framing::Ready;
}

std::shared_ptr<Connection> RequestGate::next(const std::function<void()> &beforeWaiting)
{
    for (;;) {
        epoll_event event{};
        int count = ::epoll_wait(epoll_, &event, 1, 0);
        if (count == 0) {
            beforeWaiting();
            // Waits in slices of 50 ms, so a worker that gets no event still looks at stopping_.
            count = ::epoll_wait(epoll_, &event, 1, waitSliceMs);
        }
        if (count <= 0) {
            if (stopping_) {
                std::lock_guard lock(timedOutMutex_);
                if (open_.load() <= 0 && timedOut_.empty())
                    return nullptr;
            }
            continue;
        }
        std::shared_ptr<Connection> connection = claim(event.data.u64);
        if (!connection)
            continue;
        if (event.data.u64 == timedOutKey)
            return connection; // its reads fail at once: the worker answers that it timed out
        receive(*connection);
        if (isReady(*connection)) {
            connection->readyAt = Clock::now();
            return connection;
        }
        finished(connection, connection->endOfInput ? After::Close : After::Keep);
    }
}

void RequestGate::finished(const std::shared_ptr<Connection> &connection, After after)
{
    Shard &shard = shardOf(connection->socket);
    std::lock_guard lock(shard.mutex);
    const auto found = shard.entries.find(connection->socket);
    if (found == shard.entries.end())
        return;
    if (after == After::Drain) {
        ::shutdown(connection->socket, SHUT_WR);
        connection->draining = true;
        connection->input.clear();
        connection->inputPos = 0;
        // The first sweep after these 500 ms closes the socket; if the client ends its side
        // sooner, next() does.
        connection->idleDeadline = Clock::now() + drainTime;
    }
    if (after == After::Close || (stopping_ && !connection->requestStarted() && !connection->draining)) {
        closeLocked(shard, connection->socket);
        return;
    }
    found->second.busy = false;
    rearm(found->second);
}

void RequestGate::stop()
{
    stopping_ = true;
}

// A request not in by its deadline goes to a worker, which answers that it timed out; a
// connection idle past its time (or any idle one, once stopping) is closed.
void RequestGate::sweep()
{
    const Clock::time_point now = Clock::now();
    for (Shard &shard : shards_) {
        std::lock_guard lock(shard.mutex);
        // Gathered first and closed after the walk, as closeLocked() erases from the map being
        // walked.
        std::vector<int> idle;
        for (auto &[socket, entry] : shard.entries) {
            if (entry.busy)
                continue;
            Connection &connection = *entry.connection;
            if (connection.requestStarted()) {
                if (now >= connection.readDeadline) {
                    entry.busy = true; // an event that still comes for it is refused by claim()
                    {
                        // Queued before the eventfd is written, so a worker that reads the count
                        // finds the connection there.
                        std::lock_guard timedOutLock(timedOutMutex_);
                        timedOut_.push_back(entry.connection);
                    }
                    const std::uint64_t one = 1;
                    [[maybe_unused]] const ssize_t written =
                        ::write(timedOutSignal_, &one, sizeof one);
                }
            } else if ((stopping_ && !connection.draining) || now >= connection.idleDeadline) {
                idle.push_back(socket);
            }
        }
        for (const int socket : idle)
            closeLocked(shard, socket);
    }
}

#pragma once
// The request gate: where connections wait for their next request without holding a worker.
// All connections sit in one epoll set; a worker waiting for work takes the next connection with
// data, reads what has arrived without blocking, and serves the request at once when it is whole
// (see RequestFraming.h), on its own thread, with its own database connection. A request that is
// not whole yet goes back into the set, so slow and half-sent requests and idle kept-alive
// connections never hold a worker, however many there are.
//
// A request must arrive within the read time-out from its first byte, or a worker answers that
// it timed out; a connection with no request started is closed after the keep-alive time (the
// read time-out for a new one). Beyond the connection limit, new connections are closed at once.
#include "AppServerConfig.h"
#include "Connection.h"

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>

class RequestGate
{
public:
    explicit RequestGate(const ServerLimits &limits);
    ~RequestGate();
    RequestGate(const RequestGate &) = delete;
    RequestGate &operator=(const RequestGate &) = delete;

    // A connection just accepted (from any thread).
    void admit(int socket);
    // For a worker: the next connection with a whole request (or one whose request ran out of
    // time); blocks, calling beforeWaiting first when there is nothing to do. Null once stopped
    // and no connection is left.
    std::shared_ptr<Connection> next(const std::function<void()> &beforeWaiting);

    // What a worker does with a connection it took from next() once it is done with it.
    enum class After {
        Keep,  // wait for its next request (after stop(), only for one already under way)
        Close, // close it now
        Drain, // it was answered without reading all the client sent: stop writing, drop what
               // still comes for a moment, then close, so the answer is not lost to a reset
    };
    void finished(const std::shared_ptr<Connection> &connection, After after);

    // From now on connections without a request under way are closed; requests under way are
    // still served (up to their deadline); then next() returns null.
    void stop();
    bool stopping() const { return stopping_.load(); }

private:
    struct Entry
    {
        std::shared_ptr<Connection> connection;
        std::uint64_t generation = 0;
        bool busy = false; // taken by a worker or the sweeper; not in the epoll set
    };
    // The connections, in shards by socket so that workers seldom wait for one another; a
    // shard's lock guards its entries and every change to the epoll set for their sockets.
    struct Shard
    {
        std::mutex mutex;
        std::unordered_map<int, Entry> entries;
    };

    std::shared_ptr<Connection> claim(std::uint64_t key);
    void receive(Connection &connection) const;
    bool isReady(const Connection &connection) const;
    // Past this many unread bytes a request is over one limit or another: no need to read on.
    size_t inputLimit() const;
    void rearm(const Entry &entry);
    void closeLocked(Shard &shard, int socket);
    void sweep();

    ServerLimits limits_;
    int epoll_ = -1;
    int timedOutSignal_ = -1; // eventfd (semaphore): one count per connection in timedOut_
    std::atomic<bool> stopping_{false};
    std::atomic<bool> sweeperDone_{false};
    std::atomic<std::uint64_t> generations_{0};

    static constexpr int shardCount = 16;
    Shard &shardOf(int socket) { return shards_[socket % shardCount]; }
    Shard shards_[shardCount];
    std::atomic<int> open_{0};

    std::mutex timedOutMutex_;
    std::deque<std::shared_ptr<Connection>> timedOut_;

    std::thread sweeper_;
};

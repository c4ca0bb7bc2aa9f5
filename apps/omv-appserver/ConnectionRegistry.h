#pragma once
// The open client connections: how many in all and from each address, and which are idle
// (waiting for a request, none started), oldest first. It decides whether a new connection is
// taken: within the per-address limit, and within the overall limit, for which the oldest idle
// connection is closed when the limit is near, so silent sockets cannot keep real clients out.
// When none can be taken the connection is refused (the server answers 503 with Retry-After).
//
// The idle lists are kept per I/O thread (a shard each), so marking a connection idle or busy,
// done for every request, takes a lock no other I/O thread wants; only the count of connections
// and the search for one to close, near the limit, look at every shard.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

// A connection as the registry sees it: something it may ask to close while idle.
class IdleClosable
{
public:
    virtual ~IdleClosable() = default;
    // Asked from any thread; the connection closes if it is still idle when it gets to it.
    virtual void closeIfIdle() = 0;
    // For a connection marked idle when its call went to a worker (afterCall): whether the
    // worker has answered that call. Asked from any thread.
    virtual bool callAnswered() const = 0;
};

class ConnectionRegistry
{
    struct Entry
    {
        std::weak_ptr<IdleClosable> connection;
        std::chrono::steady_clock::time_point since;
        bool afterCall = false; // idle only once its call is answered
    };

public:
    using IdleMark = std::list<Entry>::iterator;

    // shards: one per I/O thread; a connection always names the same one.
    ConnectionRegistry(int limit, int perAddressLimit, int shards = 1);

    // Whether a new connection from address may be kept; it is counted when it may.
    bool admit(const std::string &address);
    void release(const std::string &address);

    // The connection waits for its next request (afterCall: as soon as the worker has answered
    // the call it has just been given). False once the server is stopping: it closes.
    bool markIdle(const std::weak_ptr<IdleClosable> &connection, std::optional<IdleMark> *mark,
                  int shard, bool afterCall = false);
    // A request has started on it (or it closes).
    void markBusy(std::optional<IdleMark> *mark, int shard);
    // From now on nothing is admitted and idle connections are closed.
    void stop();

    int open() const;

private:
    struct alignas(64) Shard // one cache line or more each: the I/O threads do not share one
    {
        std::mutex mutex;
        std::list<Entry> idle; // oldest first
    };
    std::shared_ptr<IdleClosable> takeOldestIdle(std::vector<std::shared_ptr<IdleClosable>> &seen);

    mutable std::mutex mutex_; // the counts; taken before any shard's
    int limit_;
    int perAddressLimit_;
    int open_ = 0;
    std::atomic<bool> stopping_{false};
    std::unordered_map<std::string, int> perAddress_;
    std::vector<std::unique_ptr<Shard>> shards_;
};

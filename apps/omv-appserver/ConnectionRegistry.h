#pragma once
// The open client connections: how many in all and from each address, and which are idle
// (waiting for a request, none started), oldest first. It decides whether a new connection is
// taken: within the per-address limit, and within the overall limit, for which the oldest idle
// connection is closed when the limit is near, so silent sockets cannot keep real clients out.
// When none can be taken the connection is refused (the server answers 503 with Retry-After).
#include <cstddef>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

// A connection as the registry sees it: something it may ask to close while idle.
class IdleClosable
{
public:
    virtual ~IdleClosable() = default;
    // Asked from any thread; the connection closes if it is still idle when it gets to it.
    virtual void closeIfIdle() = 0;
};

class ConnectionRegistry
{
public:
    using IdleMark = std::list<std::weak_ptr<IdleClosable>>::iterator;

    ConnectionRegistry(int limit, int perAddressLimit);

    // Whether a new connection from address may be kept; it is counted when it may.
    bool admit(const std::string &address);
    void release(const std::string &address);

    // The connection waits for its next request. False once the server is stopping: it closes.
    bool markIdle(const std::weak_ptr<IdleClosable> &connection, std::optional<IdleMark> *mark);
    // A request has started on it (or it closes).
    void markBusy(std::optional<IdleMark> *mark);
    // From now on nothing is admitted and idle connections are closed.
    void stop();

    int open() const;

private:
    mutable std::mutex mutex_;
    int limit_;
    int perAddressLimit_;
    int open_ = 0;
    bool stopping_ = false;
    std::unordered_map<std::string, int> perAddress_;
    std::list<std::weak_ptr<IdleClosable>> idle_; // oldest first
};

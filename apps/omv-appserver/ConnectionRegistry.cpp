#include "ConnectionRegistry.h"

#include <algorithm>

ConnectionRegistry::ConnectionRegistry(int limit, int perAddressLimit, int shards)
    : limit_(limit), perAddressLimit_(perAddressLimit)
{
    for (int i = 0; i < std::max(1, shards); ++i)
        shards_.push_back(std::make_unique<Shard>());
}

// The oldest connection that is idle now, its entry emptied (not removed: the connection's mark
// stays valid); null when there is none. Called with mutex_ held; every shard is locked for the
// search, so no entry goes away under it. Every connection looked at is kept in seen, to be let
// go once the locks are: the last hold on one ends it, and its end marks it busy, which locks.
std::shared_ptr<IdleClosable> ConnectionRegistry::takeOldestIdle(std::vector<std::shared_ptr<IdleClosable>> &seen)
{
    std::vector<std::unique_lock<std::mutex>> locks;
    locks.reserve(shards_.size());
    for (const auto &shard : shards_)
        locks.emplace_back(shard->mutex);
    Entry *oldest = nullptr;
    for (const auto &shard : shards_) {
        for (Entry &entry : shard->idle) {
            if (oldest && entry.since >= oldest->since)
                break; // the rest of this shard is younger still
            std::shared_ptr<IdleClosable> connection = entry.connection.lock();
            if (!connection)
                continue;
            const bool idle = !entry.afterCall || connection->callAnswered();
            seen.push_back(std::move(connection));
            if (!idle)
                continue; // its call is still at a worker: never cut
            oldest = &entry;
            break;
        }
    }
    if (!oldest)
        return nullptr;
    std::shared_ptr<IdleClosable> chosen = oldest->connection.lock();
    oldest->connection.reset();
    return chosen;
}

bool ConnectionRegistry::admit(const std::string &address)
{
    std::vector<std::shared_ptr<IdleClosable>> seen; // let go after the locks
    std::shared_ptr<IdleClosable> toClose;
    {
        const std::lock_guard lock(mutex_);
        if (stopping_)
            return false;
        int &fromAddress = perAddress_[address];
        if (fromAddress >= perAddressLimit_) {
            if (fromAddress == 0)
                perAddress_.erase(address);
            return false;
        }
        // Near the limit (its last sixteenth), the oldest idle connections make room: one for
        // each taken, so the idle ones go first and a busy one is never cut.
        const int nearLimit = limit_ - std::max(1, limit_ / 16);
        const bool full = open_ >= limit_;
        if (open_ >= nearLimit)
            toClose = takeOldestIdle(seen);
        if (full && !toClose) {
            if (fromAddress == 0)
                perAddress_.erase(address);
            return false;
        }
        ++fromAddress;
        ++open_;
    }
    if (toClose)
        toClose->closeIfIdle();
    return true;
}

void ConnectionRegistry::release(const std::string &address)
{
    const std::lock_guard lock(mutex_);
    --open_;
    const auto found = perAddress_.find(address);
    if (found != perAddress_.end() && --found->second <= 0)
        perAddress_.erase(found);
}

bool ConnectionRegistry::markIdle(const std::weak_ptr<IdleClosable> &connection,
                                  std::optional<IdleMark> *mark, int shard, bool afterCall)
{
    Shard &into = *shards_[size_t(shard)];
    const std::lock_guard lock(into.mutex);
    // Read under the shard's lock: stop() sets it before it locks the shards to close the idle.
    if (stopping_)
        return false;
    *mark = into.idle.insert(into.idle.end(),
                             Entry{connection, std::chrono::steady_clock::now(), afterCall});
    return true;
}

void ConnectionRegistry::markBusy(std::optional<IdleMark> *mark, int shard)
{
    if (!*mark)
        return;
    Shard &from = *shards_[size_t(shard)];
    const std::lock_guard lock(from.mutex);
    from.idle.erase(**mark);
    mark->reset();
}

void ConnectionRegistry::stop()
{
    std::vector<std::shared_ptr<IdleClosable>> toClose;
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
        for (const auto &shard : shards_) {
            const std::lock_guard shardLock(shard->mutex);
            for (const Entry &entry : shard->idle) {
                if (auto connection = entry.connection.lock())
                    toClose.push_back(std::move(connection));
            }
        }
    }
    // Those whose call is still at a worker are told too: they close once it is answered.
    for (const auto &connection : toClose)
        connection->closeIfIdle();
}

int ConnectionRegistry::open() const
{
    const std::lock_guard lock(mutex_);
    return open_;
}

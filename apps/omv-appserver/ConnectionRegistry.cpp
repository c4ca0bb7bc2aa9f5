/*
 * Counts the open connections and lists the idle ones, all under one mutex. A successful admit()
 * must be paired with one release() for the same address, or the counts drift; in between, a
 * connection moves between markIdle() and markBusy(). closeIfIdle() is called after the mutex is
 * released, on shared pointers that keep the connection alive, so it may call back into the
 * registry without deadlock.
 */
#include "ConnectionRegistry.h"

#include <algorithm>
#include <vector>

ConnectionRegistry::ConnectionRegistry(int limit, int perAddressLimit)
    : limit_(limit), perAddressLimit_(perAddressLimit)
{
}

bool ConnectionRegistry::admit(const std::string &address)
{
    std::vector<std::shared_ptr<IdleClosable>> toClose;
    {
        const std::lock_guard lock(mutex_);
        if (stopping_)
            return false;
        // This creates a missing entry at zero, so the refusals below erase it again; otherwise
        // refused addresses would pile up in the map.
        int &fromAddress = perAddress_[address];
        if (fromAddress >= perAddressLimit_) {
            if (fromAddress == 0)
                perAddress_.erase(address);
            return false;
        }
        // Near the limit (its last sixteenth), the oldest idle connections make room: one for
        // each taken, so the idle ones go first and a busy one is never cut.
        const int nearLimit = limit_ - std::max(1, limit_ / 16);
        // With a limit of 512, room is made from 480 open on. At 512 a newcomer needs an idle
        // connection to close, and open_ passes the limit until that one is released.
        const bool full = open_ >= limit_;
        if (open_ >= nearLimit) {
            // An entry asked to close is emptied, not removed: its connection's mark stays valid.
            for (auto &entry : idle_) {
                if (std::shared_ptr<IdleClosable> oldest = entry.lock()) {
                    entry.reset();
                    toClose.push_back(std::move(oldest));
                    break;
                }
            }
        }
        if (full && toClose.empty()) {
            if (fromAddress == 0)
                perAddress_.erase(address);
            return false;
        }
        ++fromAddress;
        ++open_;
    }
    for (const auto &connection : toClose)
        connection->closeIfIdle();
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

// The mark must come in empty: it is overwritten, and an entry it still named would stay in the
// list.
bool ConnectionRegistry::markIdle(const std::weak_ptr<IdleClosable> &connection, std::optional<IdleMark> *mark)
{
    const std::lock_guard lock(mutex_);
    if (stopping_)
        return false;
    *mark = idle_.insert(idle_.end(), connection);
    return true;
}

void ConnectionRegistry::markBusy(std::optional<IdleMark> *mark)
{
    const std::lock_guard lock(mutex_);
    if (*mark)
        idle_.erase(**mark);
    mark->reset();
}

void ConnectionRegistry::stop()
{
    std::vector<std::shared_ptr<IdleClosable>> toClose;
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
        for (const auto &entry : idle_) {
            if (auto connection = entry.lock())
                toClose.push_back(std::move(connection));
        }
    }
    for (const auto &connection : toClose)
        connection->closeIfIdle();
}

int ConnectionRegistry::open() const
{
    const std::lock_guard lock(mutex_);
    return open_;
}

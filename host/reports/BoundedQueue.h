#pragma once
// A hand-off queue between one producing and one consuming thread that holds at most `capacity`
// items, so a fast producer waits for a slow consumer instead of filling memory. close() ends the
// exchange from either side: a producer calls it after its last item (the consumer drains what is
// queued, then pop() says there is no more); a consumer that stops early calls it so that a
// producer waiting for room wakes and push() says nobody is taking items any more.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>

template<class T>
class BoundedQueue
{
public:
    explicit BoundedQueue(std::size_t capacity) : capacity_(capacity < 1 ? 1 : capacity) {}

    // Waits while the queue is full; false (the item dropped) once the queue is closed.
    bool push(T item)
    {
        std::unique_lock lock(mutex_);
        notFull_.wait(lock, [this] { return closed_ || items_.size() < capacity_; });
        if (closed_)
            return false;
        items_.push_back(std::move(item));
        notEmpty_.notify_one();
        return true;
    }

    // Waits while the queue is empty and open; nullopt once it is closed and drained.
    std::optional<T> pop()
    {
        std::unique_lock lock(mutex_);
        notEmpty_.wait(lock, [this] { return closed_ || !items_.empty(); });
        if (items_.empty())
            return std::nullopt;
        std::optional<T> item(std::move(items_.front()));
        items_.pop_front();
        notFull_.notify_one();
        return item;
    }

    void close()
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
        notFull_.notify_all();
        notEmpty_.notify_all();
    }

private:
    const std::size_t capacity_;
    std::mutex mutex_;
    std::condition_variable notFull_;
    std::condition_variable notEmpty_;
    std::deque<T> items_;
    bool closed_ = false;
};

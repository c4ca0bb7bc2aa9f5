#pragma once
// The threads that serve client connections, one connection per thread for as long as it stays
// open. Connections beyond the thread count wait in line; queued() lets a thread that is only
// keeping an idle connection open give it up for them.
#include <httplib.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class ConnectionThreads : public httplib::TaskQueue
{
public:
    explicit ConnectionThreads(int count);
    ~ConnectionThreads() override;

    void enqueue(std::function<void()> fn) override;
    // Serves what is in line, then ends the threads.
    void shutdown() override;

    bool queued() const { return queued_.load(std::memory_order_relaxed) > 0; }

private:
    void serve();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    std::atomic<int> queued_{0};
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

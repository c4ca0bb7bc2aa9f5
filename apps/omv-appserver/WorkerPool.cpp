#include "WorkerPool.h"

#include <future>
#include <malloc.h>

namespace {
// After a job this large the worker hands the freed memory back to the system: per-thread heaps
// would otherwise keep a big body's pages for good.
constexpr qsizetype largeAnswer = 256 * 1024;
constexpr std::chrono::microseconds spinTime{0};
// A worker with nothing to do for this long ends its read transaction (see WorkerDatabase).
constexpr std::chrono::milliseconds idleAfter{1};
} // namespace

WorkerPool::WorkerPool(const TConnectionParams &database, int workers,
                       std::chrono::milliseconds statementTimeout)
    : database_(database), count_(workers), statementTimeout_(statementTimeout)
{
}

WorkerPool::~WorkerPool()
{
    stop();
}

std::optional<ServiceError> WorkerPool::start()
{
    std::promise<std::optional<ServiceError>> first;
    std::future<std::optional<ServiceError>> checked = first.get_future();
    threads_.reserve(size_t(count_));
    for (int i = 0; i < count_; ++i)
        threads_.emplace_back([this, i, &first] { work(i, i == 0 ? &first : nullptr); });
    return checked.get();
}

void WorkerPool::submit(std::shared_ptr<Job> job)
{
    {
        const std::lock_guard lock(mutex_);
        queue_.push_back(std::move(job));
        queued_.fetch_add(1, std::memory_order_relaxed);
    }
    wake_.notify_one();
}

void WorkerPool::stop()
{
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread &thread : threads_) {
        if (thread.joinable())
            thread.join();
    }
    threads_.clear();
}

void WorkerPool::work(int index, std::promise<std::optional<ServiceError>> *ready)
{
    WorkerDatabase database(database_, index, statementTimeout_);
    // Connect now, so the first calls find the connection open.
    const std::optional<ServiceError> checked = database.check();
    if (ready)
        ready->set_value(checked);
    for (;;) {
        std::shared_ptr<Job> job;
        // Under load the next call comes within microseconds: looking for it a moment before
        // sleeping saves the wake-up, the larger part of a small call's time.
        const auto spinUntil = std::chrono::steady_clock::now() + spinTime;
        while (queued_.load(std::memory_order_relaxed) == 0 &&
               std::chrono::steady_clock::now() < spinUntil)
            std::this_thread::yield();
        {
            std::unique_lock lock(mutex_);
            if (queue_.empty() && !stopping_) {
                // Nothing for a while: the read transaction ends, and the worker sleeps.
                if (!wake_.wait_for(lock, idleAfter, [this] { return stopping_ || !queue_.empty(); })) {
                    lock.unlock();
                    database.idle();
                    lock.lock();
                    wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
                }
            }
            if (queue_.empty())
                return; // stopping, and nothing left
            job = std::move(queue_.front());
            queue_.pop_front();
            queued_.fetch_sub(1, std::memory_order_relaxed);
        }
        if (!job->take())
            continue; // its connection answered 504 already
        WorkResult result = job->work(database);
        const bool large = result.body.size() > largeAnswer;
        job->deliver(std::move(result));
        job.reset();
        if (large)
            ::malloc_trim(0);
    }
}

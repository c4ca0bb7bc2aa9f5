#include "WorkerPool.h"

#include <future>
#include <malloc.h>

namespace {
// After a job this large the worker hands the freed memory back to the system: per-thread heaps
// would otherwise keep a big body's pages for good.
constexpr qsizetype largeAnswer = 256 * 1024;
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
        {
            std::unique_lock lock(mutex_);
            if (queue_.empty()) {
                lock.unlock();
                database.idle(); // nothing to do: the read transaction ends now
                lock.lock();
                wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            }
            if (queue_.empty())
                return; // stopping, and nothing left
            job = std::move(queue_.front());
            queue_.pop_front();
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

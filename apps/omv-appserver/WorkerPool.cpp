#include "WorkerPool.h"

#include <future>
#include <malloc.h>

namespace {
// After a job this large the worker hands the freed memory back to the system: per-thread heaps
// would otherwise keep a big body's pages for good.
constexpr qsizetype largeAnswer = 256 * 1024;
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
    Sleeper *woken = nullptr;
    {
        const std::lock_guard lock(mutex_);
        if (idle_.empty()) {
            queue_.push_back(std::move(job));
            return;
        }
        woken = idle_.back();
        idle_.pop_back();
        woken->job = std::move(job);
    }
    woken->wake.release();
}

void WorkerPool::stop()
{
    std::vector<Sleeper *> sleepers;
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
        sleepers.swap(idle_);
    }
    for (Sleeper *sleeper : sleepers)
        sleeper->wake.release();
    for (std::thread &thread : threads_) {
        if (thread.joinable())
            thread.join();
    }
    threads_.clear();
}

// The idle workers are woken last-idle first: under a light load the same few workers, warm in
// cache and on their processors, serve every call, and the others sleep on. A worker woken for
// a job finds it in its hands: it takes the lock once per job, to go idle.
void WorkerPool::work(int index, std::promise<std::optional<ServiceError>> *ready)
{
    WorkerDatabase database(database_, index, statementTimeout_);
    // Connect now, so the first calls find the connection open.
    const std::optional<ServiceError> checked = database.check();
    if (ready)
        ready->set_value(checked);
    Sleeper self;
    for (;;) {
        std::shared_ptr<Job> job;
        {
            std::unique_lock lock(mutex_);
            if (!queue_.empty()) {
                job = std::move(queue_.front());
                queue_.pop_front();
            } else {
                if (stopping_)
                    return;
                idle_.push_back(&self);
                lock.unlock();
                // Nothing for a while: the read transaction ends, then the worker sleeps on.
                if (!self.wake.try_acquire_for(idleAfter)) {
                    database.idle();
                    self.wake.acquire();
                }
                job = std::move(self.job); // none when woken to stop
                if (!job)
                    continue;
            }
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

/*
 * Runs database jobs on a fixed set of threads. run() queues a task and sleeps on that task's own
 * condition variable; work() takes tasks in order, runs them on its thread's connection and hands
 * the outcome back through the task. The pool's mutex_ guards the queue and the stop flag, each
 * task's mutex its outcome and abandoned flag.
 */
#include "DatabaseWorkerPool.h"

#include "WorkerDatabase.h"

struct DatabaseWorkerPool::Task
{
    Job job;
    std::mutex mutex;
    std::condition_variable finished;
    bool abandoned = false;
    std::optional<CallOutcome> outcome;
};

DatabaseWorkerPool::DatabaseWorkerPool(const TConnectionParams &params, int workers,
                                       std::chrono::milliseconds statementTimeout)
    : params_(params), statementTimeout_(statementTimeout)
{
    // workers must not be negative, since the cast would make a huge size of it; with zero, run()
    // could only time out.
    threads_.reserve(size_t(workers));
    for (int i = 0; i < workers; ++i)
        threads_.emplace_back([this, i] { work(i); });
}

DatabaseWorkerPool::~DatabaseWorkerPool()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread &thread : threads_)
        thread.join();
}

std::optional<CallOutcome> DatabaseWorkerPool::run(Job job, Clock::time_point deadline)
{
    auto task = std::make_shared<Task>();
    task->job = std::move(job);
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(task);
    }
    wake_.notify_one();

    std::unique_lock lock(task->mutex);
    if (!task->finished.wait_until(lock, deadline, [&] { return task->outcome.has_value(); })) {
        // A worker already running the job finishes it all the same; the shared pointer keeps the
        // task alive for that late outcome.
        task->abandoned = true;
        return std::nullopt;
    }
    return std::move(task->outcome);
}

void DatabaseWorkerPool::work(int index)
{
    WorkerDatabase database(params_, index, statementTimeout_);
    database.check(); // connect now, so the first calls find the connection open
    for (;;) {
        std::shared_ptr<Task> task;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
            if (queue_.empty())
                return; // stopping, and nothing left
            task = std::move(queue_.front());
            queue_.pop_front();
        }
        {
            std::lock_guard lock(task->mutex);
            if (task->abandoned)
                continue;
        }
        // Runs with no lock held, so other workers can take tasks and the caller can give up
        // meanwhile.
        CallOutcome outcome = task->job(database);
        {
            std::lock_guard lock(task->mutex);
            task->outcome = std::move(outcome);
        }
        task->finished.notify_one();
    }
}

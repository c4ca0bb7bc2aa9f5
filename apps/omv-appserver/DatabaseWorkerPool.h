#pragma once
// The database workers: a fixed number of threads, each with its own connection (WorkerDatabase)
// made on that thread and kept for its life. A connection thread hands a job over and waits for
// it until the call's deadline; a job whose deadline passes before a worker takes it is dropped
// unrun, so a backlog never turns into work nobody waits for.
#include "CallOutcome.h"

#include <vcl/TConnectionParams.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class WorkerDatabase;

class DatabaseWorkerPool
{
public:
    using Clock = std::chrono::steady_clock;
    using Job = std::function<CallOutcome(WorkerDatabase &)>;

    DatabaseWorkerPool(const TConnectionParams &params, int workers,
                       std::chrono::milliseconds statementTimeout);
    // Lets the workers finish the jobs they hold, then ends them.
    ~DatabaseWorkerPool();
    DatabaseWorkerPool(const DatabaseWorkerPool &) = delete;
    DatabaseWorkerPool &operator=(const DatabaseWorkerPool &) = delete;

    // The job's outcome, or nullopt when the deadline passed first.
    std::optional<CallOutcome> run(Job job, Clock::time_point deadline);

private:
    struct Task;
    void work(int index);

    TConnectionParams params_;
    std::chrono::milliseconds statementTimeout_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::shared_ptr<Task>> queue_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

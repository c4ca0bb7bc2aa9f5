#pragma once
// The worker threads: each has its own database connection and runs the jobs handed to it, one
// at a time. SQL runs here only, never on the threads that read and write the sockets, so a long
// statement holds up no other connection. A job that waited too long can be abandoned by its
// connection (which then answers 504 itself); a worker that finds it abandoned skips it.
#include "AdaptiveMutex.h"
#include "WorkerDatabase.h"

#include <vcl/TConnectionParams.h>

#include <QByteArray>

#include <atomic>
#include <chrono>
#include <semaphore>
#include <future>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

// What a worker's job gives the connection to answer with.
struct WorkResult
{
    int status = 200;
    QByteArray body;
    std::string_view method = "-"; // for the log
    bool gzip = false;             // the body is gzip-compressed
};

class WorkerPool
{
public:
    // A call to run. A connection keeps one and hands it again for its next request, so no
    // request allocates one; only a job given up (504) is never handed again.
    class Job
    {
    public:
        virtual ~Job() = default;
        virtual WorkResult work(WorkerDatabase &database) = 0;
        virtual void deliver(WorkResult &&result) = 0; // called on the worker thread
        // True when a worker took it; false when the connection gave up on it first.
        bool take() { return claim(Taken); }
        // True when the job is given up before any worker took it.
        bool abandon() { return claim(Abandoned); }
        // Ready to be handed again: only once a worker has run it.
        void rearm() { state_.store(Queued, std::memory_order_relaxed); }

    private:
        enum State { Queued, Taken, Abandoned };
        bool claim(int to)
        {
            int expected = Queued;
            return state_.compare_exchange_strong(expected, to);
        }
        std::atomic<int> state_{Queued};
    };

    WorkerPool(const TConnectionParams &database, int workers,
               std::chrono::milliseconds statementTimeout);
    ~WorkerPool();
    WorkerPool(const WorkerPool &) = delete;
    WorkerPool &operator=(const WorkerPool &) = delete;

    // Starts the workers, each connecting now. The error of the first worker's check of the
    // database, when there is one (the other workers start anyway).
    std::optional<ServiceError> start();
    void submit(std::shared_ptr<Job> job);
    // Runs what is queued, then ends the workers.
    void stop();

private:
    void work(int index, std::promise<std::optional<ServiceError>> *ready);

    TConnectionParams database_;
    int count_;
    std::chrono::milliseconds statementTimeout_;
    // An idle worker: a job is put in its hands directly (under the lock), then it is woken.
    struct Sleeper
    {
        std::binary_semaphore wake{0};
        std::shared_ptr<Job> job;
    };

    AdaptiveMutex mutex_; // held for a few instructions, twice for every job
    std::deque<std::shared_ptr<Job>> queue_;
    std::vector<Sleeper *> idle_; // the workers waiting for a job, the last to go idle last
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

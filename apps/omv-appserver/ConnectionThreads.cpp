/*
 * Runs queued jobs on a fixed set of threads, in the order they are taken from the front of one
 * queue. The mutex guards the queue and the stopping flag, and wake_ tells sleeping threads that
 * either changed. Shutdown lets the queued jobs finish before it joins the threads, so it must not
 * be called from a job.
 */
#include "ConnectionThreads.h"

ConnectionThreads::ConnectionThreads(int count)
{
    threads_.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
        threads_.emplace_back([this] { serve(); });
}

ConnectionThreads::~ConnectionThreads()
{
    // The threads use this object's members, so they must be joined before those are destroyed.
    shutdown();
}

void ConnectionThreads::enqueue(std::function<void()> fn)
{
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(fn));
        queued_.fetch_add(1, std::memory_order_relaxed);
    }
    wake_.notify_one();
}

void ConnectionThreads::shutdown()
{
    {
        std::lock_guard lock(mutex_);
        if (stopping_ && threads_.empty())
            return;
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread &thread : threads_)
        thread.join();
    threads_.clear();
}

void ConnectionThreads::serve()
{
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
            // Leaving only on an empty queue is what drains it after stopping_ is set.
            if (jobs_.empty())
                return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
            queued_.fetch_sub(1, std::memory_order_relaxed);
        }
        // Run without the lock, so other threads can take jobs meanwhile. An exception that
        // escapes the job would end the process.
        job();
    }
}

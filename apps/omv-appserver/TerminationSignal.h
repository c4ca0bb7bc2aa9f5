#pragma once
// SIGTERM and SIGINT as a call on a thread of its own: made before any other thread, it blocks
// both signals process-wide and waits for them with sigwait, so the server can stop in order
// (finish what is in flight) instead of being cut off inside a request.
#include <atomic>
#include <functional>
#include <thread>

class TerminationSignal
{
public:
    explicit TerminationSignal(std::function<void()> onSignal);
    // Ends the waiting thread; onSignal is not called for that.
    ~TerminationSignal();
    TerminationSignal(const TerminationSignal &) = delete;
    TerminationSignal &operator=(const TerminationSignal &) = delete;

private:
    std::function<void()> onSignal_;
    std::thread waiter_;
    std::atomic<bool> finishing_{false};
};

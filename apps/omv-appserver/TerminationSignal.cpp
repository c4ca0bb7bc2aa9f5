/*
 * Blocks the signals in the creating thread, whose mask later threads inherit, and leaves one
 * thread to wait for them.
 */
#include "TerminationSignal.h"

#include <atomic>
#include <csignal>
#include <pthread.h>

namespace {
sigset_t terminationSignals()
{
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    return signals;
}
} // namespace

TerminationSignal::TerminationSignal(std::function<void()> onSignal)
    : onSignal_(std::move(onSignal))
{
    const sigset_t signals = terminationSignals();
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    waiter_ = std::thread([this, signals] {
        int received = 0;
        sigwait(&signals, &received);
        if (!finishing_)
            onSignal_();
    });
}

TerminationSignal::~TerminationSignal()
{
    // Set before the signal is sent: the thread wakes from sigwait as for a real SIGTERM and must
    // find the flag to skip onSignal_.
    finishing_ = true;
    pthread_kill(waiter_.native_handle(), SIGTERM);
    waiter_.join();
}

/*
 * Turns SIGTERM and SIGINT into bytes in a non-blocking pipe, each byte being the signal number.
 * Two readers share that pipe: the notifier's slot while the event loop runs, and caught() when
 * called directly. A byte taken by one is gone for the other, so a signal read by caught() emits
 * no received(), though both record it in last_.
 */
#include "QuitSignals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

// A signal handler can reach nothing but a global; this is the write end of the one pipe.
volatile std::sig_atomic_t writeEnd = -1;

void onSignal(int signalNumber)
{
    // write() may change errno, and the interrupted code may be about to read its own value.
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    if (writeEnd >= 0) {
        [[maybe_unused]] const ssize_t written = ::write(writeEnd, &byte, 1);
    }
    errno = saved;
}

struct sigaction previousTerm;
struct sigaction previousInt;

} // namespace

QuitSignals::QuitSignals(QObject *parent) : QObject(parent)
{
    if (::pipe2(fds_, O_CLOEXEC | O_NONBLOCK) != 0) {
        fds_[0] = fds_[1] = -1;
        return; // the signals keep their default: the host still ends, only less gracefully
    }
    writeEnd = fds_[1];
    notifier_ = new QSocketNotifier(fds_[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        unsigned char byte = 0;
        while (::read(fds_[0], &byte, 1) == 1) {
            last_ = byte;
            emit received(byte);
        }
    });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, &previousTerm);
    sigaction(SIGINT, &action, &previousInt);
}

int QuitSignals::caught() const
{
    unsigned char byte = 0;
    while (fds_[0] >= 0 && ::read(fds_[0], &byte, 1) == 1)
        last_ = byte;
    return last_;
}

QuitSignals::~QuitSignals()
{
    if (fds_[0] < 0)
        return;
    // The old handlers return before the pipe is closed, so a late signal cannot write to a closed
    // or reused descriptor.
    sigaction(SIGTERM, &previousTerm, nullptr);
    sigaction(SIGINT, &previousInt, nullptr);
    writeEnd = -1;
    ::close(fds_[0]);
    ::close(fds_[1]);
}

#include "InterruptCleanup.h"

#include <QFile>

#include <csignal>
#include <unistd.h>

namespace {

// A signal handler reaches nothing but globals: the path of the one file being built, and the
// handlers it replaced.
const char *volatile pendingFile = nullptr;
struct sigaction previousInt;
struct sigaction previousTerm;

void onSignal(int signalNumber)
{
    if (const char *file = pendingFile)
        ::unlink(file);
    // End as the signal would have: the default action, raised again.
    struct sigaction restore = {};
    restore.sa_handler = SIG_DFL;
    sigemptyset(&restore.sa_mask);
    sigaction(signalNumber, &restore, nullptr);
    ::raise(signalNumber);
}

} // namespace

InterruptCleanup::InterruptCleanup(const QString &file) : path_(QFile::encodeName(file))
{
    pendingFile = path_.constData();
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &previousInt);
    sigaction(SIGTERM, &action, &previousTerm);
}

InterruptCleanup::~InterruptCleanup()
{
    sigaction(SIGINT, &previousInt, nullptr);
    sigaction(SIGTERM, &previousTerm, nullptr);
    pendingFile = nullptr;
}

/*
 * Points file descriptor 2 at an in-memory file, then restores it and sorts the collected lines by
 * prefix. The constructor takes a process-wide lock that stop() releases, whether called directly
 * or by the destructor. saved_ and locked_ record what is left to undo, so a second stop() returns
 * an empty list.
 */
#include "StandardErrorCapture.h"

#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// Standard error is one per process, so is the lock that guards redirecting it.
std::mutex &redirectLock()
{
    static std::mutex lock;
    return lock;
}

} // namespace

StandardErrorCapture::StandardErrorCapture(QByteArrayList prefixes) : prefixes_(std::move(prefixes))
{
    // Not recursive: a thread must stop one capture before it starts another.
    redirectLock().lock();
    locked_ = true;
    // Text buffered before the capture must still reach the original target.
    std::fflush(stderr);
    capture_ = ::memfd_create("omv-stderr", MFD_CLOEXEC);
    if (capture_ < 0)
        return; // nothing held back: the lines reach standard error as they would
    // This duplicate is what stop() restores; the minimum of 3 keeps it clear of descriptors 0 to
    // 2.
    saved_ = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    if (saved_ < 0 || ::dup2(capture_, STDERR_FILENO) < 0) {
        if (saved_ >= 0)
            ::close(saved_);
        ::close(capture_);
        // With saved_ at -1, stop() skips the restoring and only unlocks.
        saved_ = capture_ = -1;
    }
}

StandardErrorCapture::~StandardErrorCapture()
{
    stop();
}

QStringList StandardErrorCapture::stop()
{
    QStringList held;
    if (saved_ >= 0) {
        std::fflush(stderr);
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
        saved_ = -1;
        QByteArray text;
        // Writing left the file offset at the end, hence the rewind before reading.
        char chunk[4096];
        ::lseek(capture_, 0, SEEK_SET);
        for (ssize_t n; (n = ::read(capture_, chunk, sizeof chunk)) > 0;)
            text.append(chunk, n);
        ::close(capture_);
        capture_ = -1;
        QByteArray others;
        for (const QByteArray &line : text.split('\n')) {
            if (line.isEmpty())
                continue;
            bool library = false;
            for (const QByteArray &prefix : prefixes_)
                library = library || line.startsWith(prefix);
            if (library)
                held.append(QString::fromUtf8(line));
            else
                others += line + '\n';
        }
        // write() may take only part of the bytes, so each round resumes at done.
        for (qsizetype done = 0; done < others.size();) {
            const ssize_t n =
                ::write(STDERR_FILENO, others.constData() + done, size_t(others.size() - done));
            if (n <= 0)
                break;
            done += n;
        }
    }
    if (locked_) {
        locked_ = false;
        redirectLock().unlock();
    }
    return held;
}

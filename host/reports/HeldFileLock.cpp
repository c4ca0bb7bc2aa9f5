/*
 * Takes and drops flock locks, with fd_ as the whole state: -1, or the open descriptor that
 * carries the lock. Both ways of acquiring first release any earlier lock, and set fd_ and path_
 * only after flock succeeds. Closing the descriptor is what unlocks.
 */
#include "HeldFileLock.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

HeldFileLock::~HeldFileLock()
{
    release();
}

HeldFileLock::HeldFileLock(HeldFileLock &&other) noexcept
    : fd_(other.fd_), path_(std::move(other.path_)), error_(std::move(other.error_))
{
    // Otherwise the source's destructor would close the descriptor this object now owns.
    other.fd_ = -1;
}

HeldFileLock &HeldFileLock::operator=(HeldFileLock &&other) noexcept
{
    if (this != &other) {
        release();
        fd_ = other.fd_;
        path_ = std::move(other.path_);
        error_ = std::move(other.error_);
        other.fd_ = -1;
    }
    return *this;
}

HeldFileLock::Outcome HeldFileLock::acquire(const QString &path)
{
    release();
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        error_ = systemError(errno);
        return Outcome::Error;
    }
    int rc;
    do {
        // A signal may interrupt the wait with EINTR, which is no failure, so it waits again.
        rc = ::flock(fd, LOCK_EX);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        error_ = systemError(errno);
        ::close(fd);
        return Outcome::Error;
    }
    fd_ = fd;
    path_ = path;
    return Outcome::Held;
}

HeldFileLock::Outcome HeldFileLock::tryExisting(const QString &path)
{
    release();
    const QByteArray name = QFile::encodeName(path);
    // Without O_CREAT, an absent file gives ENOENT instead of being created.
    const int fd = ::open(name.constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return Outcome::NoFile;
        error_ = systemError(errno);
        return Outcome::Error;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved before close, which may overwrite errno.
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK)
            return Outcome::HeldElsewhere;
        error_ = systemError(error);
        return Outcome::Error;
    }
    fd_ = fd;
    path_ = path;
    return Outcome::Held;
}

void HeldFileLock::releaseAndRemove()
{
    // release() leaves path_ set, so without this check a second call could delete a file another
    // holder has locked.
    if (fd_ < 0)
        return;
    ::unlink(QFile::encodeName(path_).constData());
    release();
}

void HeldFileLock::release()
{
    if (fd_ < 0)
        return;
    ::close(fd_); // drops the lock
    // Makes a repeated release harmless: the number may soon belong to another open file.
    fd_ = -1;
}

#pragma once
// An exclusive advisory lock (flock) on a file, held while the object lives. The kernel drops it
// when the holding process ends, however it ends, so another process can tell a holder that is
// still alive from one that is gone without guessing from a process id. Locks taken through two
// objects conflict also inside one process.
#include "reports_export.h"

#include <QString>

class OMV_REPORTS_EXPORT HeldFileLock
{
public:
    enum class Outcome { Held, HeldElsewhere, NoFile, Error };

    HeldFileLock() = default;
    ~HeldFileLock();
    HeldFileLock(HeldFileLock &&other) noexcept;
    HeldFileLock &operator=(HeldFileLock &&other) noexcept;
    HeldFileLock(const HeldFileLock &) = delete;
    HeldFileLock &operator=(const HeldFileLock &) = delete;

    // Creates the file when absent and waits for the lock.
    Outcome acquire(const QString &path);
    // Takes the lock of an existing file only if nobody holds it: NoFile when there is no file,
    // HeldElsewhere when another holder has it.
    Outcome tryExisting(const QString &path);
    bool isHeld() const { return fd_ >= 0; }
    // Deletes the file and then drops the lock; callers that remove lock files must do so while
    // they hold a lock that every opener of that file holds too, or an opener may lock a file
    // that is no longer there.
    void releaseAndRemove();
    void release();
    QString errorString() const { return error_; }

private:
    int fd_ = -1;
    QString path_;
    QString error_;
};

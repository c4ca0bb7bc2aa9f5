#pragma once
// An output written where nobody sees it and put in place only when it is complete: a run that
// fails, is cancelled or is killed (even by SIGKILL) leaves no file and leaves the file it would
// have replaced untouched.
//
// The file is an unnamed temporary file in the target's folder (O_TMPFILE), which vanishes with
// the process; commit links it in under the target's name, or, when a file is to be replaced,
// links it under a private name beside it and renames that over the target in one step. On a
// file system without unnamed files, a named temporary file of our own naming
// (".<name>.omv-<pid>-<random>.part") is used; such leftovers of a process that no longer runs
// are removed the next time a file is written in that folder.
//
// Writers open writePath() by name. The result has the permissions of the file it replaces, else
// those of a new file (0644 minus the umask).
#include "OutputPathRule.h"
#include "reports_export.h"

#include <QString>

class OMV_REPORTS_EXPORT PendingOutputFile
{
public:
    enum class Kind { Unnamed, Named };
    // Named: the named temporary file straight away, as on a file system without unnamed files.
    explicit PendingOutputFile(Kind kind = Kind::Unnamed) : kind_(kind) {}
    ~PendingOutputFile(); // discards the file unless committed
    PendingOutputFile(const PendingOutputFile &) = delete;
    PendingOutputFile &operator=(const PendingOutputFile &) = delete;

    // Checks the target with the rule and opens the temporary file; false with the reason, in
    // Portuguese, naming the target.
    bool create(const QString &target, const OutputPathRule &rule, QString *error);
    // The name the writers open: the unnamed file through /proc/self/fd, or the named one.
    QString writePath() const { return writePath_; }
    // The file as the user chose it.
    QString target() const { return target_; }
    bool isOpen() const { return fd_ >= 0; }

    // Puts the file in place (the writers have closed it); the rule is checked again, so that a
    // target that became a folder or a device meanwhile is still refused.
    bool commit(QString *error);
    void discard();

    // A writer's error given to the user: the target's name in place of the temporary one, and
    // "o disco está cheio" when the target's file system has no room left.
    QString describeFailure(const QString &writerError) const;

    // A copy of source under target, through the rule and put in place as a whole.
    static bool copy(const QString &source, const QString &target, const OutputPathRule &rule,
                     QString *error);

    // Removes our named leftovers in the folder whose process is gone and that are older than
    // this process. Returns how many were removed.
    static int removeLeftovers(const QString &folder);

private:
    bool place(QString *error);

    Kind kind_;
    OutputPathRule rule_;
    QString target_;   // as given
    QString resolved_; // links resolved
    QString writePath_;
    QString namedPath_; // the named temporary file, when there is one
    int fd_ = -1;
};

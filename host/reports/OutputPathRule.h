#pragma once
// Where the host may write an output (a report file, a PDF printed to a file, the control dump,
// a screenshot): never over the files the host itself lives on, never over something that is not
// a regular file, never over a file the user could not write in place. One rule for every output.
//
// A target passes when it is a regular file (through any symbolic links) or does not exist yet in
// a folder that exists, and it is not:
//   - the settings file in use, or the database file or its -journal, -wal or -shm companions;
//   - a password or token file the settings name (the host reads its logins from them);
//   - anything under the reports folder or the saved-options folder;
//   - a device, fifo, socket, folder or dangling link;
//   - a file, or a file in a folder, that its mode bits do not let the user write (decided by the
//     bits and ownership, so that a run as root refuses a 0444 file as anyone else would).
// Paths are compared after links are resolved, and files also by device and inode, so that
// another name for a protected file is refused too.
#include "reports_export.h"

#include <QString>
#include <QStringList>

struct OMV_REPORTS_EXPORT ProtectedPaths
{
    QString settingsFile;
    QString databaseFile;    // an SQLite file; empty for a database server
    QStringList secretFiles; // the password and token files the settings name
    QString reportsDir;
    QString optionsDir;
};

class OMV_REPORTS_EXPORT OutputPathRule
{
public:
    OutputPathRule() = default;
    explicit OutputPathRule(ProtectedPaths paths);

    struct Decision
    {
        QString error;  // in Portuguese, naming the path and why; empty when allowed
        QString target; // the file to write: the path with its links resolved
        bool exists = false;
        // False when the path cannot be written at all (its folder does not exist) rather than
        // refused by the rule.
        bool refused = false;
        bool ok() const { return error.isEmpty(); }
    };

    Decision check(const QString &path) const;

    const ProtectedPaths &paths() const { return paths_; }

private:
    ProtectedPaths paths_;
};

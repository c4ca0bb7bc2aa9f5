#pragma once
// A thread with a database connection of its own, for the dialogs' work that can take long
// (searches, counts, key lists). A Qt SQL connection serves only the thread that made it, so the
// worker makes its own from a copy of the shared connection's settings the first time a job
// needs it. Jobs run one after another, in the order submitted; a job reports back to the user
// interface by posting to a QObject that lives there, never by touching a widget.
//
// The destructor lets the job that is running finish (a statement cannot be stopped half-way),
// drops the ones still queued, closes the connection and ends the thread.
#include "pickers_export.h"

#include <vcl/ReadReplica.h>
#include <vcl/TConnectionParams.h>

#include <QSqlDatabase>
#include <QThread>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class OMV_PICKERS_EXPORT SqlWorker
{
public:
    // db is open, or closed with the reason in openError.
    using Job = std::function<void(QSqlDatabase &db, const QString &openError)>;

    // With a replica, the worker reads on that standby while it is within its lag limit, and on
    // params otherwise (ReadReplica says when a standby's failure is the job's own).
    explicit SqlWorker(const TConnectionParams &params,
                       const std::optional<ReadReplica> &replica = std::nullopt);
    ~SqlWorker();
    Q_DISABLE_COPY_MOVE(SqlWorker)

    void submit(Job job);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

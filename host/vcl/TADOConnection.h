#pragma once
// The shared connection (ADOConnection): one Qt SQL connection of its own name, opened on demand.
// Queries call EnsureConnected before they run; a failure raises EDatabaseError in Portuguese
// naming the database by Description() (driver and file, or driver host:port/name), never the
// password. A connection that was lost (a server restart) is opened again once by the next
// statement that fails on it (RecoverLostConnection). Closing the connection (or destroying it)
// closes the queries that run over it first.
//
// Streaming readers: a query that reads its result page by page registers here. Drivers that
// cannot keep two results streaming on one connection (PostgreSQL reads one row at a time and
// drops the rest when another statement runs) make the other readers read the rest of their rows
// before a statement runs; SQLite and Firebird keep them streaming.
#include "ReadReplica.h"
#include "TConnectionParams.h"
#include "vcl_export.h"

#include <QObject>
#include <QSqlDatabase>
#include <QSqlError>
#include <functional>
#include <memory>
#include <optional>

class OMV_VCL_EXPORT TADOConnection : public QObject
{
    Q_OBJECT
public:
    explicit TADOConnection(QObject *owner = nullptr);
    ~TADOConnection() override;

    // Closes the connection first when it is open.
    void SetParams(const TConnectionParams &params);
    // Where it connects, password included: for a worker thread's connection of its own to the
    // same database (a Qt SQL connection serves only the thread that made it). Never shown.
    const TConnectionParams &Params() const;
    // The standby that reads which may lag (report runs, the pickers' searches) go to, when the
    // settings name one; statements of this connection itself always run on Params().
    void SetReplica(const std::optional<ReadReplica> &replica);
    const std::optional<ReadReplica> &Replica() const;
    QString Driver() const;
    QString Description() const;
    QString ConnectionName() const;

    bool Connected() const;
    void SetConnected(bool connected);
    // Raise EDatabaseError naming the database when it cannot be reached.
    void Open();
    void EnsureConnected();
    void Close();

    // After a statement failed over this connection: when the connection itself is gone (the
    // server restarted or dropped it), opens it again once and returns true, so the caller may run
    // the statement again; false when the connection still answers (the failure was the
    // statement's own) or was not open. Raises EDatabaseError saying that the database cannot be
    // reached when opening again fails; the next query then tries to connect afresh.
    bool RecoverLostConnection();
    // A driver's error for the user: a statement cut by the time-out says so; an empty reason
    // becomes "erro desconhecido.".
    QString ErrorText(const QSqlError &error) const;

    // The Qt connection; open only after Open.
    QSqlDatabase database() const;

    bool SupportsConcurrentResults() const;
    void attachReader(const void *reader, std::function<void()> readRest);
    void detachReader(const void *reader);
    // Called by a reader (or null for a one-off statement) right before it runs a statement.
    void aboutToExecute(const void *reader);

signals:
    // Right before the connection closes: queries over it close now.
    void aboutToDisconnect();
    void connectedChanged(bool connected);

private:
    void requireSqliteDatabase(QSqlDatabase &db);
    struct Private;
    std::unique_ptr<Private> d;
};

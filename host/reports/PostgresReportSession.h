#pragma once
// The report engine's own PostgreSQL session, through libpq: the server, database and login of
// the [database] settings, each report inside a READ ONLY transaction that is given the settings
// the host gives every connection (its time zone, the statement time-out). The settings belong to
// the transaction, never to the session, so the session works through a connection pooler in
// transaction mode.
// Statements go through the extended protocol (ReportRowCursor for PostgreSQL), which takes one
// command per statement. One statement runs at a time; whoever starts one marks the session
// busy, and drain() stops what is left of it. Not thread-safe: one thread at a time.
#include <vcl/TConnectionParams.h>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTimeZone>
#include <vector>

struct pg_conn;
struct pg_result;

class PostgresReportSession
{
public:
    explicit PostgresReportSession(const TConnectionParams &params);
    ~PostgresReportSession();
    PostgresReportSession(const PostgresReportSession &) = delete;
    PostgresReportSession &operator=(const PostgresReportSession &) = delete;

    // Connects; false with a message in Portuguese (never the password).
    bool open(QString *error);
    QString description() const;
    pg_conn *handle() const { return conn_; }
    // The zone the session reads and writes wall-clock times in.
    const QTimeZone &zone() const { return zone_; }

    // Asks for the READ ONLY transaction the next statements run in. Its commands are not sent
    // on their own: they go ahead of the first statement, in that statement's flight
    // (queueBegin). Commands run through command() open it first.
    bool begin(QString *error);
    // Rolls the transaction back (a report never commits anything).
    void end();

    // In pipeline mode: queues the commands that open the transaction asked for, when it is not
    // open yet, and returns how many there are; their results come first, in this order.
    int queueBegin();
    // Those results, one per command queued: false with the reason when one failed.
    bool begun(const std::vector<pg_result *> &results, QString *error);
    // The next statement is the transaction's last: the rollback goes in the statement's own
    // flight, after it (takeRollbackWithNext tells the cursor that sends it), so that end() has
    // nothing left to send.
    void rollbackWithNextStatement() { rollbackWithNext_ = true; }
    bool takeRollbackWithNext();
    // In pipeline mode: the first result of each of the next commands of the pipeline, read to
    // its end (the sync); the results past that many are cleared, and fewer come back when the
    // connection broke on the way. The caller clears those it gets.
    std::vector<pg_result *> pipelineResults(std::size_t commands);
    // Reads what is left of a pipeline up to its end and leaves pipeline mode; the transaction
    // is then where the server says it is (none after a rollback that ran).
    void endPipeline();

    // A statement was sent and its results are still to be read.
    void setBusy(bool busy) { busy_ = busy; }
    // Cancels the statement that is running, if any, and reads its results away.
    void drain();

    // The server's message for a failed result (or the connection's), for the user: a statement
    // cut short by the statement time-out says so in Portuguese; no password ever appears.
    QString errorText(const pg_result *result) const;

    // Runs one of our own fixed commands (never a definition's text); false with the server's
    // message.
    bool command(const char *text, QString *error);

private:
    enum class Transaction { None, Wanted, Open };

    // The commands that open a report's transaction, one statement each.
    QList<QByteArray> transactionSetup(const QString &zone) const;
    // Opens the transaction asked for on its own (a round trip).
    bool openTransaction(QString *error);
    QString beginFailed(const QString &reason) const;

    TConnectionParams params_;
    QList<QByteArray> transactionSetup_;
    pg_conn *conn_ = nullptr;
    QTimeZone zone_;
    bool busy_ = false;
    Transaction transaction_ = Transaction::None;
    bool rollbackWithNext_ = false;
};

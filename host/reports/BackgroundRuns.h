#pragma once
// The report runs a screen sent to the background: each one's parameters were bound on the UI
// thread at submission and copied into its request; it runs on a worker thread of its own
// (BackgroundReportRun) with its own read-only connection, into a file. The runs have a thread
// pool of their own: at most limit() run at once, the others wait in its queue in submission
// order. A request identical to one still waiting or running (same definition, same format, same
// parameter values) joins it: its file is a copy of that run's output. States and progress arrive
// as changed() on the thread that owns the queue (the UI thread); no worker sees this object or
// any widget.
//
// The history is kept in a data packet file (historyFile): every run with its state, file, error
// and parameter fingerprint. Several host processes may share it (one reports folder): each
// change is a read-merge-write under a lock file beside it, so no host drops another's records,
// and run numbers are handed out under that lock, unique across the hosts. The runs of other
// hosts are read back from the file (refresh(), and every second) and listed beside this host's
// own. While a run waits or runs, its host holds a lock file of its own (running/<id>.lock); a
// run recorded as waiting or running whose lock nobody holds belonged to a host that ended, and
// is then recorded as failed.
#include "reports_export.h"

#include <reports/ReportFileFormat.h>
#include <reports/ReportRunner.h>

#include <vcl/DataPacket.h>

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QTimer>
#include <memory>

class BackgroundReportRun;

enum class BackgroundRunState { Queued, Running, Done, Failed, Cancelled };

// "na fila", "executando", "concluído", "falhou", "cancelado".
OMV_REPORTS_EXPORT QString backgroundRunStateText(BackgroundRunState state);

struct BackgroundRunInfo
{
    int id = 0; // CDRELATCFTHR: grows with every submission, across restarts and hosts
    QString title;
    QString file;
    QStringList joinedFiles; // identical requests that joined this run get a copy here
    ReportFileFormat format = ReportFileFormat::Pdf;
    BackgroundRunState state = BackgroundRunState::Queued;
    qint64 rows = 0;
    int pages = 0;
    QString error;
    QString fingerprint; // of the parameter values (ReportFingerprint)
    QDateTime submitted;
    QDateTime ended;
    bool local = true; // run by this process (which alone can cancel it)
};

class OMV_REPORTS_EXPORT BackgroundRuns : public QObject
{
    Q_OBJECT
public:
    // historyFile: where the history is kept; empty keeps it in memory only.
    explicit BackgroundRuns(QString historyFile, QObject *parent = nullptr);
    ~BackgroundRuns() override; // cancels what runs and waits for the workers

    // At most limit() runs at once: defaultLimit until the owner sets another, 1 to maxLimit.
    static constexpr int defaultLimit = 2;
    static constexpr int maxLimit = 16;
    int limit() const { return pool_.maxThreadCount(); }
    void setLimit(int limit);

    // Queues a run of the definition with the parameters bound in request (its target is the
    // file); returns the run's id, or the id of the identical run it joined.
    int submit(std::shared_ptr<const ReportDefinition> definition, ReportRunRequest request,
               ReportFileFormat format);
    // A waiting run is dropped, a running one asked to stop; false when the run has ended or
    // belongs to another host.
    bool cancel(int id);
    // Reads the runs of the other hosts from the history file now (done every second anyway).
    void refresh();

    // Every run, newest first.
    QList<BackgroundRunInfo> runs() const;
    const BackgroundRunInfo *run(int id) const;
    int activeCount() const; // of this host's runs

    // The history as the rows of cdsConfigThreads (CDRELATCFTHR, NMRELAT, DSARQUIVO, DSFORMATO,
    // DSSITUACAO, QTLINHAS, QTPAGINAS, DSERRO, DSPARAMETROS, DTSUBMISSAO, DTFIM).
    DataPacket history() const;
    QString historyFile() const { return historyFile_; }
    // The error of reading or writing the history file, empty when there was none.
    QString historyError() const { return historyError_; }

signals:
    void changed(int id);

private:
    struct Entry;
    Entry *entry(int id) const;
    void started(int id);
    void finish(Entry &entry, const ReportRunResult &result);
    void saveHistory() { syncHistory(true); }
    void syncHistory(bool writeOwn);
    void assignIdsInMemory();
    void mergeOthers(const QList<BackgroundRunInfo> &others);
    QString runLockPath(int id) const;
    void poll();

    QString historyFile_;
    QString historyError_;
    int nextId_ = 1;
    QThreadPool pool_; // its thread count is the limit; before entries_, whose runs it may hold
    std::vector<std::unique_ptr<Entry>> entries_; // by id: submission order of this host's runs
    QTimer poll_;
    QByteArray seenStamp_; // of the history file when last read
};

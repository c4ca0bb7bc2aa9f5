#pragma once
// The report runs a screen sent to the background: each one's parameters were bound on the UI
// thread at submission and copied into its request; it runs on a worker thread of its own
// (BackgroundReportRun) with its own read-only connection, into a file. At most limit() run at
// once, the others wait in submission order. A request identical to one still waiting or running
// (same definition, same format, same parameter values) joins it: its file is a copy of that
// run's output. States and progress arrive as changed() on the thread that owns the queue (the
// UI thread); no worker sees this object or any widget.
//
// The history is kept in a data packet file (historyFile): every run with its state, file, error
// and parameter fingerprint, newest first, read back at the next start; a run that was waiting
// or running when the host ended is read back as failed.
#include "reportbase_export.h"

#include <reports/ReportFileFormat.h>
#include <reports/ReportRunner.h>

#include <vcl/DataPacket.h>

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <memory>

class BackgroundReportRun;

enum class BackgroundRunState { Queued, Running, Done, Failed, Cancelled };

// "na fila", "executando", "concluído", "falhou", "cancelado".
OMV_REPORTBASE_EXPORT QString backgroundRunStateText(BackgroundRunState state);

struct BackgroundRunInfo
{
    int id = 0; // CDRELATCFTHR: grows with every submission, also across restarts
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
};

class OMV_REPORTBASE_EXPORT BackgroundRuns : public QObject
{
    Q_OBJECT
public:
    // historyFile: where the history is kept; empty keeps it in memory only.
    explicit BackgroundRuns(QString historyFile, QObject *parent = nullptr);
    ~BackgroundRuns() override; // cancels what runs and waits for the workers

    // The limit of the host settings ([reports] maxConcurrentRuns, 2 when absent; loading the
    // settings refuses a value that is not a whole number from 1 to 16).
    static int configuredLimit();
    int limit() const { return limit_; }
    void setLimit(int limit);

    // Queues a run of the definition with the parameters bound in request (its target is the
    // file); returns the run's id, or the id of the identical run it joined.
    int submit(std::shared_ptr<const ReportDefinition> definition, ReportRunRequest request,
               ReportFileFormat format);
    // A waiting run is dropped, a running one asked to stop; false when the run has ended.
    bool cancel(int id);

    // Every run, newest first.
    QList<BackgroundRunInfo> runs() const;
    const BackgroundRunInfo *run(int id) const;
    int activeCount() const;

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
    void startWaiting();
    void finish(Entry &entry, const ReportRunResult &result);
    void loadHistory();
    void saveHistory();

    QString historyFile_;
    QString historyError_;
    int limit_;
    int nextId_ = 1;
    std::vector<std::unique_ptr<Entry>> entries_; // in submission order
};

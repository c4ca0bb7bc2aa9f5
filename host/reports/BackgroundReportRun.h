#pragma once
// A report run on a worker thread, for the screen: the parameters were bound on the UI thread
// before; the worker opens its own read-only connection (inside runReport), reads and writes, and
// touches no widget. It runs either on a thread of its own (start()) or on a pool's thread, in
// turn behind the runs queued there before it (queue()). The start on a pool, progress and the end
// arrive as signals on the thread that started the run; cancel() asks the worker to stop at the
// next batch of rows.
#include "ReportRunner.h"
#include "reports_export.h"

#include <QObject>
#include <atomic>
#include <memory>
#include <thread>

class QThreadPool;

class OMV_REPORTS_EXPORT BackgroundReportRun : public QObject
{
    Q_OBJECT
public:
    // The sink is used by the worker only, and dropped by it before finished.
    BackgroundReportRun(ReportRunRequest request, std::unique_ptr<ReportSink> sink,
                        QObject *parent = nullptr);
    // Takes a run still waiting off its pool's queue; otherwise cancels and waits for the worker.
    ~BackgroundReportRun() override;

    // Runs at once, on a thread of its own.
    void start();
    // Runs on one of the pool's threads once one is free, after the runs queued there before;
    // started() says when. True when a thread was free and the run has started already.
    bool queue(QThreadPool &pool);
    // Takes a queued run off its pool's queue: it never starts and signals nothing more. False
    // when it has started (cancel() stops it then) or was not queued on a pool.
    bool withdraw();
    void cancel();

signals:
    void started();
    void progressed(qint64 rows, int pages);
    void finished(const ReportRunResult &result);

private:
    class Progress;
    class PoolJob;
    struct PoolTurn;

    void work(); // on the worker: the run, then finished() posted back

    ReportRunRequest request_;
    std::unique_ptr<ReportSink> sink_;
    std::unique_ptr<Progress> progress_;
    std::thread worker_;
    QThreadPool *pool_ = nullptr;
    std::shared_ptr<PoolTurn> turn_; // while queued on pool_ or running there
    std::atomic<bool> cancelled_{false};
};

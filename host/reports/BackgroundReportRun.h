#pragma once
// A report run on a worker thread of its own, for the screen: the parameters were bound on the
// UI thread before; the worker opens its own read-only connection (inside runReport), reads and
// writes, and touches no widget. Progress and the end arrive as signals on the thread that
// started the run; cancel() asks the worker to stop at the next batch of rows.
#include "ReportRunner.h"
#include "reports_export.h"

#include <QObject>
#include <atomic>
#include <memory>
#include <thread>

class OMV_REPORTS_EXPORT BackgroundReportRun : public QObject
{
    Q_OBJECT
public:
    // The sink is used by the worker only, until finished.
    BackgroundReportRun(ReportRunRequest request, std::unique_ptr<ReportSink> sink,
                        QObject *parent = nullptr);
    ~BackgroundReportRun() override; // cancels and waits for the worker

    void start();
    void cancel();
    bool isRunning() const { return running_; }

signals:
    void progressed(qint64 rows, int pages);
    void finished(const ReportRunResult &result);

private:
    class Progress;

    ReportRunRequest request_;
    std::unique_ptr<ReportSink> sink_;
    std::unique_ptr<Progress> progress_;
    std::thread worker_;
    std::atomic<bool> cancelled_{false};
    bool running_ = false;
};

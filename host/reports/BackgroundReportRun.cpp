/*
 * Runs one report on a std::thread and hands its progress and result back as queued calls, so the
 * signals are emitted in the thread this object lives in. The worker uses the request, sink and
 * progress members directly, and the destructor therefore joins it before they go. Only the cancel
 * flag is shared by both threads while running, hence atomic; running_ is touched by the object's
 * thread alone.
 */
#include "BackgroundReportRun.h"

#include "ReportProgress.h"

#include <QMetaObject>
#include <QPointer>

using namespace Qt::StringLiterals;

class BackgroundReportRun::Progress : public ReportProgress
{
public:
    explicit Progress(BackgroundReportRun &run) : run_(run) {}
    void progress(qint64 rows, int pages) override
    {
        QPointer<BackgroundReportRun> target(&run_);
        QMetaObject::invokeMethod(
            &run_, [target, rows, pages] {
                if (target)
                    emit target->progressed(rows, pages);
            },
            Qt::QueuedConnection);
    }
    bool cancelRequested() const override { return run_.cancelled_; }

private:
    BackgroundReportRun &run_;
};

BackgroundReportRun::BackgroundReportRun(ReportRunRequest request,
                                         std::unique_ptr<ReportSink> sink, QObject *parent)
    : QObject(parent), request_(std::move(request)), sink_(std::move(sink)),
      progress_(std::make_unique<Progress>(*this))
{
}

BackgroundReportRun::~BackgroundReportRun()
{
    cancel();
    if (worker_.joinable())
        worker_.join();
}

void BackgroundReportRun::start()
{
    // Call again only after finished: assigning to a worker_ that is still joinable terminates the
    // program.
    running_ = true;
    worker_ = std::thread([this] {
        ReportRunResult result;
        try {
            result = runReport(request_, *sink_, progress_.get());
        } catch (const std::exception &e) {
            // Nothing may leave the worker; the screen shows the reason.
            result.error = u"Erro ao gerar o relatório: %1"_s.arg(QString::fromLocal8Bit(e.what()));
        }
        QMetaObject::invokeMethod(
            this, [this, result] {
                // The worker posted this call as its last step, so the join is short.
                if (worker_.joinable())
                    worker_.join();
                running_ = false;
                emit finished(result);
            },
            Qt::QueuedConnection);
    });
}

void BackgroundReportRun::cancel()
{
    cancelled_ = true;
}

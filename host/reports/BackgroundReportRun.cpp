#include "BackgroundReportRun.h"

#include "ReportProgress.h"

#include <QMetaObject>
#include <QPointer>
#include <QRunnable>
#include <QThreadPool>

#include <condition_variable>
#include <mutex>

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

// Where a run queued on a pool stands, shared by the run and its job. The pool deletes the job
// once it has run, so the job is only looked for in the pool's queue (withdraw) under the mutex
// and while it has not begun: it cannot have been deleted then.
struct BackgroundReportRun::PoolTurn
{
    std::mutex mutex;
    std::condition_variable ended;
    QRunnable *job = nullptr;
    bool begun = false;
    bool withdrawn = false;
    bool done = false; // the worker no longer touches the run
};

class BackgroundReportRun::PoolJob : public QRunnable
{
public:
    PoolJob(BackgroundReportRun &run, std::shared_ptr<PoolTurn> turn)
        : run_(run), turn_(std::move(turn))
    {
        setAutoDelete(true);
    }
    void run() override
    {
        {
            std::lock_guard lock(turn_->mutex);
            turn_->begun = true;
        }
        // The run waits for done before it goes, so it is there for these.
        BackgroundReportRun *target = &run_;
        QMetaObject::invokeMethod(
            target, [target] { emit target->started(); }, Qt::QueuedConnection);
        run_.work();
        std::lock_guard lock(turn_->mutex);
        turn_->done = true;
        turn_->ended.notify_all();
    }

private:
    BackgroundReportRun &run_;
    std::shared_ptr<PoolTurn> turn_;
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
    if (turn_ && !withdraw()) {
        std::unique_lock lock(turn_->mutex);
        turn_->ended.wait(lock, [this] { return turn_->withdrawn || turn_->done; });
    }
}

void BackgroundReportRun::work()
{
    ReportRunResult result;
    try {
        result = runReport(request_, *sink_, progress_.get());
    } catch (const std::exception &e) {
        // Nothing may leave the worker; the screen shows the reason.
        result.error = u"Erro ao gerar o relatório: %1"_s.arg(QString::fromLocal8Bit(e.what()));
    }
    // Dropped here, on the thread that used it: Qt's font engines keep the faces a thread loaded
    // in that thread's own cache, so the PDF writer's fonts must go on the thread that loaded
    // them. Dropped on the UI thread, they left a pool thread's cache pointing at freed memory
    // that it read when the thread ended (seen under valgrind; a crash at exit).
    sink_.reset();
    QMetaObject::invokeMethod(
        this, [this, result] {
            if (worker_.joinable())
                worker_.join();
            emit finished(result);
        },
        Qt::QueuedConnection);
}

void BackgroundReportRun::start()
{
    worker_ = std::thread([this] { work(); });
}

bool BackgroundReportRun::queue(QThreadPool &pool)
{
    pool_ = &pool;
    turn_ = std::make_shared<PoolTurn>();
    auto *job = new PoolJob(*this, turn_);
    turn_->job = job;
    if (pool.tryStart(job))
        return true;
    pool.start(job);
    return false;
}

bool BackgroundReportRun::withdraw()
{
    if (!turn_)
        return false;
    std::lock_guard lock(turn_->mutex);
    if (turn_->begun || turn_->withdrawn || !pool_->tryTake(turn_->job))
        return false;
    delete turn_->job; // taken off the queue: the pool no longer owns it
    turn_->job = nullptr;
    turn_->withdrawn = true;
    return true;
}

void BackgroundReportRun::cancel()
{
    cancelled_ = true;
}

#include "ReportSourceOpening.h"

#include "ReportReadSource.h"

#include <QThreadPool>
#include <condition_variable>
#include <mutex>
#include <utility>

// Shared by the opening and its pool job: the job outlives an opening dropped while it connects.
struct ReportSourceOpening::State
{
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    bool abandoned = false;
    bool taken = false;
    Opened opened;
};

ReportSourceOpening::ReportSourceOpening(const TConnectionParams &primary,
                                         const std::optional<ReadReplica> &replica)
    : state_(std::make_shared<State>())
{
    // Qt's own pool: the application waits for its jobs before it goes, so no connect is cut
    // off halfway at exit.
    QThreadPool::globalInstance()->start([state = state_, primary, replica] {
        auto source = std::make_unique<ReportReadSource>();
        QString error;
        if (!source->open(primary, replica, &error))
            source.reset();
        const std::lock_guard lock(state->mutex);
        state->done = true;
        // Nobody runs any more: the source, left here, closes its session once the lock is
        // let go (it was made first, so it goes last).
        if (!state->abandoned)
            state->opened = {std::move(source), error};
        state->ended.notify_all();
    });
}

ReportSourceOpening::~ReportSourceOpening()
{
    std::unique_ptr<ReportReadSource> unused;
    {
        std::lock_guard lock(state_->mutex);
        state_->abandoned = true;
        unused = std::move(state_->opened.source);
    }
    // Closed outside the lock: the job may be waiting for it.
    unused.reset();
}

std::optional<ReportSourceOpening::Opened> ReportSourceOpening::take()
{
    std::unique_lock lock(state_->mutex);
    state_->ended.wait(lock, [this] { return state_->done; });
    // Looked at once the opening has ended: of two runs waiting on it, the second gets nothing
    // (and opens its own), not an outcome already handed over.
    if (std::exchange(state_->taken, true))
        return std::nullopt;
    return std::move(state_->opened);
}

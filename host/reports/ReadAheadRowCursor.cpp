/*
 * Moves rows from the inner cursor to the caller in batches, through a bounded queue that a
 * reading thread fills. exec() runs the inner query on the calling thread; the first next() starts
 * the reader, and later calls walk the current batch and pop another when it is used up. stop()
 * closes the queue and joins the thread before either is reused or destroyed.
 */
#include "ReadAheadRowCursor.h"

#include <exception>

using namespace Qt::StringLiterals;

namespace {
// Rows per hand-over: enough that the queue's lock costs nothing per row, few enough that the
// first rows of a report are there at once.
constexpr std::size_t batchRows = 256;
constexpr std::size_t queuedBatches = 4;
} // namespace

ReadAheadRowCursor::ReadAheadRowCursor(std::unique_ptr<ReportRowCursor> inner)
    : inner_(std::move(inner))
{
}

ReadAheadRowCursor::~ReadAheadRowCursor()
{
    stop();
}

bool ReadAheadRowCursor::exec(const BoundQuery &query, QString *error)
{
    // A reader of an earlier run must have ended before the inner cursor is executed again and the
    // shared state is reset.
    stop();
    started_ = finished_ = false;
    current_ = {};
    row_ = 0;
    readerError_.clear();
    if (!inner_->exec(query, error))
        return false;
    fields_ = inner_->fieldCount();
    return true;
}

int ReadAheadRowCursor::fieldIndex(const QString &name) const
{
    return inner_->fieldIndex(name);
}

int ReadAheadRowCursor::fieldCount() const
{
    return fields_;
}

void ReadAheadRowCursor::readRows()
{
    try {
        bool more = true;
        while (more) {
            Batch batch;
            batch.values.reserve(batchRows * std::size_t(fields_));
            while (batch.rows < batchRows && (more = inner_->next())) {
                for (int f = 0; f < fields_; ++f)
                    batch.values.push_back(inner_->value(f));
                ++batch.rows;
            }
            // An empty last batch, as when the row count is a multiple of 256, is not queued.
            if (batch.rows > 0 && !queue_->push(std::move(batch)))
                break; // the report stopped reading
        }
    } catch (const std::exception &e) {
        readerError_ = QString::fromLocal8Bit(e.what());
    }
    // Done after an exception too, since next() learns of the end from the queue.
    queue_->close();
}

bool ReadAheadRowCursor::next()
{
    if (finished_)
        return false;
    if (!started_) {
        started_ = true;
        queue_ = std::make_unique<BoundedQueue<Batch>>(queuedBatches);
        reader_ = std::thread([this] { readRows(); });
    } else if (++row_ < current_.rows) {
        return true;
    }
    std::optional<Batch> batch = queue_->pop();
    if (!batch) {
        finished_ = true;
        current_ = {};
        // Once the thread is joined, readError() can read readerError_ and the inner cursor
        // without a lock.
        stop();
        return false;
    }
    current_ = std::move(*batch);
    row_ = 0;
    return true;
}

QVariant ReadAheadRowCursor::value(int field) const
{
    if (field < 0 || field >= fields_ || row_ >= current_.rows)
        return {};
    // With 5 fields, field 1 of row 2 is at 2 * 5 + 1 = 11.
    return current_.values[row_ * std::size_t(fields_) + std::size_t(field)];
}

QString ReadAheadRowCursor::readError() const
{
    // Asked after next() returned false: the reading thread has ended, the inner cursor is free.
    return readerError_.isEmpty() ? inner_->readError() : readerError_;
}

void ReadAheadRowCursor::stop()
{
    if (queue_)
        queue_->close();
    if (reader_.joinable())
        reader_.join();
    queue_.reset();
}

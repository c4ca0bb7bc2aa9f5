#pragma once
// A cursor that reads the rows of another one on a thread of its own, a batch ahead of the
// report, so that the database's reading and the writing of the output overlap instead of taking
// turns. The inner cursor is prepared and executed on the caller's thread (its errors and field
// names are there at once); reading starts at the first next(). While rows are being read the
// inner cursor and its connection belong to the reading thread: the caller touches neither until
// next() has returned false or this cursor is gone. Memory stays bounded: a few batches at most.
#include "BoundedQueue.h"
#include "ReportRowCursor.h"

#include <memory>
#include <thread>
#include <vector>

class ReadAheadRowCursor final : public ReportRowCursor
{
public:
    explicit ReadAheadRowCursor(std::unique_ptr<ReportRowCursor> inner);
    ~ReadAheadRowCursor() override;
    ReadAheadRowCursor(const ReadAheadRowCursor &) = delete;
    ReadAheadRowCursor &operator=(const ReadAheadRowCursor &) = delete;

    bool exec(const BoundQuery &query, QString *error) override;
    int fieldIndex(const QString &name) const override;
    int fieldCount() const override;
    bool next() override;
    QVariant value(int field) const override;
    QString readError() const override;

private:
    struct Batch
    {
        std::vector<QVariant> values; // rows one after the other, fieldCount values each
        std::size_t rows = 0;
    };

    void readRows();
    // Ends the reading thread (early or at the end) and waits for it.
    void stop();

    std::unique_ptr<ReportRowCursor> inner_;
    int fields_ = 0;
    bool started_ = false;
    bool finished_ = false;
    std::unique_ptr<BoundedQueue<Batch>> queue_;
    std::thread reader_;
    Batch current_;
    std::size_t row_ = 0; // the current row within current_, valid once next() returned true
    QString readerError_; // an error of the reading thread itself, not of the database
};

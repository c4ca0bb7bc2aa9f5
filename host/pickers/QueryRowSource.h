#pragma once
// The rows of a query, never read whole: the first screenful is the page the query read when it
// opened; further rows come in windows of the query's statement (a subquery with LIMIT/OFFSET)
// as the view asks for them; searches and counts run in the database with bound values. All of
// that runs on two worker threads with connections of their own (one for windows, one for counts
// and key lists, so a long count never holds up the rows of the next keystroke). A new search
// makes every answer to an older one stale: stale jobs are skipped, stale answers dropped.
#include "PickerRowSource.h"

#include <QHash>
#include <memory>

class TADOIBQuery;

class OMV_PICKERS_EXPORT QueryRowSource : public PickerRowSource
{
    Q_OBJECT
public:
    static constexpr int PageRows = 100;

    // query must be open; raises EDatabaseError when it has no connection or the key column is
    // not a plain column name.
    QueryRowSource(TADOIBQuery &query, TField &keyField, QObject *parent = nullptr);
    ~QueryRowSource() override;

    void setSearch(const PickerSearch &search) override;
    int rowCount() const override;
    bool countKnown() const override { return count_ >= 0; }
    qint64 totalCount() const override { return total_; }
    const QVariantList *row(int index) override;
    void collectKeys(const PickerSearch &search, KeysPart part) override;
    void takeKeys(const PickerSearch &search, KeyTaker take, KeysTaken done) override;
    void findKeys(const QStringList &candidates, KeysFound found) override;

private:
    struct Private;

    void requestPage(int page);
    void requestCount();
    void pageArrived(int generation, int page, QList<QVariantList> rows);
    void keepPagesNear(int page);
    void showQueryPage();

    std::unique_ptr<Private> d;
    QHash<int, QList<QVariantList>> pages_;
    int count_ = -1;
    qint64 total_ = -1;
};

#pragma once
// The rows of a dataset held in memory (a client dataset, or any dataset that is not a query):
// read once, searched in memory on the shown texts and on the stored values of the searched
// columns, ignoring case. Every request is answered at once.
#include "PickerRowSource.h"

class OMV_PICKERS_EXPORT MemoryRowSource : public PickerRowSource
{
    Q_OBJECT
public:
    // dataSet must be open; its whole content is read.
    MemoryRowSource(TDataSet &dataSet, TField &keyField, QObject *parent = nullptr);

    void setSearch(const PickerSearch &search) override;
    int rowCount() const override { return int(matches_.size()); }
    bool countKnown() const override { return true; }
    qint64 totalCount() const override { return rows_.size(); }
    const QVariantList *row(int index) override;
    void collectKeys(const PickerSearch &search, KeysPart part) override;
    void takeKeys(const PickerSearch &search, KeyTaker take, KeysTaken done) override;
    void findKeys(const QStringList &candidates, KeysFound found) override;

private:
    QList<int> matching(const PickerSearch &search);

    QList<QVariantList> rows_;
    QList<int> matches_;
};

#pragma once
// Where a picker dialog's rows come from: the rows of its dataset that match the current search,
// as a list the view reads by index. Rows are values in the order of the dataset's result
// columns; fields show them through TDataSet::displayTextOf. A source over a query reads windows
// of rows in the database, off the user-interface thread (QueryRowSource); a source over data
// held in memory filters there (MemoryRowSource). Requests are answered through the signals, or
// at once by a source that has the answer at hand.
#include "PickerStatement.h"
#include "pickers_export.h"

#include <QObject>
#include <QSet>
#include <QStringList>
#include <QVariantList>
#include <functional>

class TDataSet;
class TField;

class OMV_PICKERS_EXPORT PickerRowSource : public QObject
{
    Q_OBJECT
public:
    // A part of the keys asked for; last is true on the final part (which may be empty).
    using KeysPart = std::function<void(const QStringList &keys, bool last)>;
    using KeysFound = std::function<void(const QSet<QString> &found)>;
    // Takes one key of a read; returning false stops the read.
    using KeyTaker = std::function<bool(QString key)>;
    // The read ended: empty, or the reason it failed.
    using KeysTaken = std::function<void(const QString &error)>;

    PickerRowSource(TDataSet &dataSet, TField &keyField, QObject *parent = nullptr);
    ~PickerRowSource() override;

    TDataSet &dataSet() const { return dataSet_; }
    TField &keyField() const { return keyField_; }
    // The key of a row, as text.
    QString keyOf(const QVariantList &row) const;

    // Replaces the rows by those of search; searchReset follows (at once or later).
    virtual void setSearch(const PickerSearch &search) = 0;
    PickerSearch search() const { return search_; }
    // The rows the view may show: the count of the search once known, else the rows read so far.
    virtual int rowCount() const = 0;
    virtual bool countKnown() const = 0;
    // The rows of the whole dataset; -1 until known.
    virtual qint64 totalCount() const = 0;
    // The row, or null while it is being read (rowsLoaded follows).
    virtual const QVariantList *row(int index) = 0;
    // The keys of every row matching search, in parts.
    virtual void collectKeys(const PickerSearch &search, KeysPart part) = 0;
    // Every key of the rows of search, in the order the engine reads them fastest, to take, then
    // done. take runs on a worker thread for a query (it must touch nothing the user-interface
    // thread does) and gets each key as it is read; done runs on this object's thread.
    virtual void takeKeys(const PickerSearch &search, KeyTaker take, KeysTaken done) = 0;
    // Which of the candidates are keys of the dataset.
    virtual void findKeys(const QStringList &candidates, KeysFound found) = 0;

signals:
    void searchReset();
    void rowsLoaded(int first, int count);
    void countChanged();
    void failed(const QString &message);

protected:
    PickerSearch search_;

private:
    TDataSet &dataSet_;
    TField &keyField_;
};

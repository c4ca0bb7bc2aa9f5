/*
 * Copies the rows into rows_ at construction and answers from that copy, so rows added to the
 * dataset later are not seen. matches_ holds indexes into rows_ for the current search:
 * setSearch() replaces it and row() follows it. The key requests make their own pass over rows_,
 * leave matches_ alone and run their callbacks before returning.
 */
#include "MemoryRowSource.h"

#include <vcl/TDataSet.h>
#include <vcl/TField.h>

MemoryRowSource::MemoryRowSource(TDataSet &dataSet, TField &keyField, QObject *parent)
    : PickerRowSource(dataSet, keyField, parent)
{
    const int count = dataSet.RecordCount();
    rows_.reserve(count);
    for (int i = 0; i < count; ++i)
        rows_.append(dataSet.rowValues(i));
    matches_ = matching({});
}

// Blank text matches every row. Columns the dataset lacks are skipped; when none is left, any
// other text matches nothing.
QList<int> MemoryRowSource::matching(const PickerSearch &search)
{
    QList<int> result;
    const QString text = search.text.trimmed();
    QList<TField *> fields;
    for (const QString &name : search.columns) {
        if (TField *field = dataSet().FindField(name))
            fields.append(field);
    }
    for (int i = 0; i < rows_.size(); ++i) {
        bool match = text.isEmpty();
        for (qsizetype f = 0; !match && f < fields.size(); ++f) {
            TField *field = fields.at(f);
            const int column = dataSet().resultColumnOf(field);
            const QString stored = rows_.at(i).value(column).toString();
            const QString shown = dataSet().displayTextOf(rows_.at(i), field);
            for (const QString &candidate : {shown, stored}) {
                if (search.prefix ? candidate.startsWith(text, Qt::CaseInsensitive)
                                  : candidate.contains(text, Qt::CaseInsensitive))
                    match = true;
            }
        }
        if (match)
            result.append(i);
    }
    return result;
}

void MemoryRowSource::setSearch(const PickerSearch &search)
{
    search_ = search;
    matches_ = matching(search);
    // Emitted after matches_ is replaced, so a directly connected slot reads the new rows.
    emit searchReset();
    emit countChanged();
}

const QVariantList *MemoryRowSource::row(int index)
{
    if (index < 0 || index >= matches_.size())
        return nullptr;
    // With matches_ {2, 5, 9}, index 1 gives rows_[5]. rows_ does not change after construction,
    // so the pointer stays valid across searches.
    return &rows_.at(matches_.at(index));
}

void MemoryRowSource::collectKeys(const PickerSearch &search, KeysPart part)
{
    QStringList keys;
    for (int i : matching(search))
        keys.append(keyOf(rows_.at(i)));
    part(keys, true);
}

void MemoryRowSource::takeKeys(const PickerSearch &search, KeyTaker take, KeysTaken done)
{
    for (int i : matching(search)) {
        if (!take(keyOf(rows_.at(i))))
            break;
    }
    // Runs also when take ended the loop early.
    done({});
}

void MemoryRowSource::findKeys(const QStringList &candidates, KeysFound found)
{
    // Looks in all rows, not only matches_; the set spares a scan per candidate.
    QSet<QString> all;
    for (const QVariantList &r : rows_)
        all.insert(keyOf(r));
    QSet<QString> result;
    for (const QString &key : candidates) {
        if (all.contains(key))
            result.insert(key);
    }
    found(result);
}

/*
 * Holds a whole result in memory and feeds it through the paging steps of TDataSet. SetData checks
 * the packet, closes, stores it and opens; InternalOpen then numbers the rows and InternalFetch
 * moves them all into the base class's row store, sorted by the index in force. From then on the
 * packet is empty and the base class's rows are the content. Changing the index while open sorts
 * those rows in place, and the number at the end of each row settles ties and brings back the
 * packet's order.
 */
#include "TClientDataSet.h"

#include "Exceptions.h"

#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

// Each kept row carries one value past its fields: its place in the packet, so that dropping
// the index gives the packet's order back.
struct TClientDataSet::Private
{
    std::optional<DataPacket> packet; // the content waiting for InternalOpen
    TIndexDefs indexDefs;
    QString indexName;
    QString indexFieldNames;
};

// One column of the index in force, already resolved to its position in the row.
struct TClientDataSet::SortKey
{
    int column;
    bool descending;
    bool caseInsensitive;
};

namespace {

// Nulls sort first; text by code points (or without case), everything else by value.
int compareCells(const QVariant &a, const QVariant &b, bool caseInsensitive)
{
    // A null against a value gives 0 - 1 = -1, a value against a null gives 1, and two nulls give
    // 0.
    if (a.isNull() || b.isNull())
        return int(!a.isNull()) - int(!b.isNull());
    if (a.metaType().id() == QMetaType::QString && b.metaType().id() == QMetaType::QString)
        return a.toString().compare(b.toString(),
                                    caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
    const QPartialOrdering order = QVariant::compare(a, b);
    if (order == QPartialOrdering::Less)
        return -1;
    if (order == QPartialOrdering::Greater)
        return 1;
    if (order == QPartialOrdering::Equivalent)
        return 0;
    // Values that have no order between them are compared as text, so that the sort still gets an
    // answer.
    return a.toString().compare(b.toString());
}

} // namespace

// The ordinal is the column just past the fields. With no keys it alone decides, which restores
// the packet's order. A descending key turns the whole comparison round, so nulls come last there,
// but ties still follow the packet: of two equal rows numbered 4 and 7, row 4 comes first either
// way.
void TClientDataSet::sortRows(QList<QVariantList> &rows, const QList<SortKey> &keys, int ordinal)
{
    std::stable_sort(rows.begin(), rows.end(), [&](const QVariantList &a, const QVariantList &b) {
        for (const SortKey &key : keys) {
            const int c = compareCells(a.at(key.column), b.at(key.column), key.caseInsensitive);
            if (c != 0)
                return key.descending ? c > 0 : c < 0;
        }
        return a.at(ordinal).toInt() < b.at(ordinal).toInt();
    });
}

TClientDataSet::TClientDataSet(QObject *owner) : TDataSet(owner), d(std::make_unique<Private>())
{}

TClientDataSet::~TClientDataSet() = default; // nothing to release but memory

// All checks run before Close, so a packet that is refused leaves the present content open and
// untouched. The packet is stored only after Close, because InternalClose drops whatever packet is
// waiting.
void TClientDataSet::SetData(DataPacket packet)
{
    for (qsizetype r = 0; r < packet.rows.size(); ++r) {
        // Later code reads cells by column number and expects the ordinal right after the last
        // field, so a row that is too short or too long is refused here.
        if (packet.rows.at(r).size() != packet.fields.size())
            throw EDatabaseError(
                u"%1: a linha %2 dos dados tem %3 valores para %4 campos."_s.arg(dataSetName())
                    .arg(r + 1)
                    .arg(packet.rows.at(r).size())
                    .arg(packet.fields.size()));
    }
    checkDeclaredFields(packet.fields);
    // Called only for its exceptions: it proves that the index in force fits the new fields; the
    // keys are built again at the fetch.
    sortKeys(packet.fields);
    Close();
    d->packet = std::move(packet);
    Open();
}

DataPacket TClientDataSet::Data() const
{
    DataPacket packet;
    if (!Active())
        return packet;
    packet.fields = resultColumns();
    packet.rows.reserve(fetchedRows().size());
    for (const QVariantList &row : fetchedRows())
        packet.rows.append(row.first(packet.fields.size()));
    return packet;
}

TIndexDefs &TClientDataSet::IndexDefs()
{
    return d->indexDefs;
}

const TIndexDefs &TClientDataSet::IndexDefs() const
{
    return d->indexDefs;
}

QString TClientDataSet::IndexName() const
{
    return d->indexName;
}

void TClientDataSet::SetIndexName(const QString &name)
{
    setIndex(name, {});
}

QString TClientDataSet::IndexFieldNames() const
{
    return d->indexFieldNames;
}

void TClientDataSet::SetIndexFieldNames(const QString &fieldNames)
{
    setIndex({}, fieldNames);
}

// Both names change together, so at most one of them is set; two empty ones mean the packet's
// order. If the reorder fails, both old names come back, and the rows have not moved because the
// keys are resolved before the sort starts. While closed nothing is checked, so an unknown name is
// simply kept.
void TClientDataSet::setIndex(const QString &name, const QString &fieldNames)
{
    QString previousName = std::exchange(d->indexName, name);
    QString previousFields = std::exchange(d->indexFieldNames, fieldNames);
    try {
        reorder();
    } catch (...) {
        d->indexName = std::move(previousName);
        d->indexFieldNames = std::move(previousFields);
        throw;
    }
}

// Resolves the index in force against the given fields, without regard to case, in the order the
// index names them. The options of a named index apply to all its columns; IndexFieldNames has
// none, so it sorts ascending and with case. No index gives an empty list; an undefined index or
// an absent field raises EDatabaseError.
QList<TClientDataSet::SortKey> TClientDataSet::sortKeys(const QList<TFieldDef> &fields) const
{
    QStringList names;
    TIndexOptions options = 0;
    QString indexLabel;
    if (!d->indexName.isEmpty()) {
        const TIndexDef *index = d->indexDefs.Find(d->indexName);
        if (!index)
            throw EDatabaseError(
                u"%1: o índice '%2' não foi definido."_s.arg(dataSetName(), d->indexName));
        names = index->fieldNames();
        options = index->options;
        indexLabel = index->name;
    } else if (!d->indexFieldNames.isEmpty()) {
        names = TIndexDef{{}, d->indexFieldNames, 0}.fieldNames();
        indexLabel = d->indexFieldNames;
    }
    QList<SortKey> keys;
    for (const QString &name : names) {
        int column = -1;
        for (int i = 0; i < fields.size(); ++i) {
            if (fields.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
                column = i;
        }
        if (column < 0)
            throw EDatabaseError(u"%1: o campo '%2' do índice '%3' não está nos dados."_s.arg(
                dataSetName(), name, indexLabel));
        keys.append({column, bool(options & ixDescending), bool(options & ixCaseInsensitive)});
    }
    return keys;
}

// Runs before the fields are bound. It appends each row's place to the waiting packet: the first
// row gets 0, the second 1. A plain Open after Close fails here, because closing has dropped the
// content.
QList<TFieldDef> TClientDataSet::InternalOpen()
{
    if (!d->packet)
        throw EDatabaseError(u"%1: não há dados para abrir."_s.arg(dataSetName()));
    const QList<TFieldDef> fields = d->packet->fields;
    QList<QVariantList> &rows = d->packet->rows;
    for (qsizetype r = 0; r < rows.size(); ++r)
        rows[r].append(QVariant(int(r)));
    return fields;
}

bool TClientDataSet::InternalFetch(int, QList<QVariantList> &rows)
{
    // The content is in memory: all of it is the first page, put in order once it is kept.
    if (d->packet) {
        rows.append(std::move(d->packet->rows));
        d->packet.reset();
        // The base class has stored the columns from InternalOpen by now, so resultColumns() is
        // valid and its size is the ordinal's position.
        const QList<SortKey> keys = sortKeys(resultColumns());
        // Without keys the rows are already in the packet's order and need no sort.
        if (!keys.isEmpty())
            sortRows(rows, keys, int(resultColumns().size()));
    }
    return false;
}

void TClientDataSet::InternalClose()
{
    // The fetched rows belong to the base class, which clears them itself; a packet is still here
    // only when an open failed before its first fetch.
    d->packet.reset();
}

void TClientDataSet::reorder()
{
    if (!Active())
        return;
    sortRows(rowStore(), sortKeys(resultColumns()), int(resultColumns().size()));
    // The cursor's row number now points at a different record, so the base class puts it on the
    // first row and tells its listeners.
    rowsReordered();
}

/*
 * Keeps the rows read so far, a cursor into them and the fields that read the current row, while
 * derived classes supply the data. Open calls InternalOpen for the columns, binds the fields to
 * them and reads the first page through InternalFetch; moving, searching and counting read further
 * pages when they need them. Rows stay in memory until Close, so going back reads nothing again.
 * Fields hold only a column number and a pointer to the dataset, and both must be reset whenever
 * the result or the dataset goes away.
 */
#include "TDataSet.h"

#include "Exceptions.h"
#include "FieldTypeName.h"
#include "TField.h"
#include "TFloatField.h"
#include "TIntegerField.h"
#include "TStringField.h"

using namespace Qt::StringLiterals;

// While open, current is an index into rows, or 0 when there are none. The bof and eof flags are
// set by moves and not worked out from current: standing on the last row is not yet Eof. Declared
// fields, when there are any, replace the made ones entirely.
struct TDataSet::Private
{
    QList<TField *> declared; // persistent fields, in declaration order
    QList<TField *> made;     // fields made from the result while open without declared ones
    QList<TFieldDef> columns;
    QList<QVariantList> rows;
    bool active = false;
    bool more = false; // the source may have rows not read yet
    bool bof = true;
    bool eof = true;
    int current = 0;
    int pageSize = 100;
    const QVariantList *shownRow = nullptr; // displayTextOf: values read as the current row

    const QList<TField *> &fields() const { return declared.isEmpty() ? made : declared; }
};

namespace {

// Booleans, dates and text are not numbers here, so valuesMatch compares them as text.
bool isNumber(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// Text against anything compares as text; numbers compare by value (5 matches 5.0).
bool valuesMatch(const QVariant &stored, const QVariant &wanted, TLocateOptions options)
{
    // A null matches only another null, so an empty string does not find a null cell.
    if (stored.isNull() || wanted.isNull())
        return stored.isNull() && wanted.isNull();
    // Any option switches numbers to text too: with loPartialKey a wanted 12 finds 1234.
    if (options == 0 && isNumber(stored) && isNumber(wanted))
        return QVariant::compare(stored, wanted) == QPartialOrdering::Equivalent;
    const QString text = stored.toString();
    const QString key = wanted.toString();
    const Qt::CaseSensitivity cs =
        (options & loCaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    if (options & loPartialKey)
        return text.startsWith(key, cs);
    return text.compare(key, cs) == 0;
}

// Picks the field class by the column's type; types without a class of their own get a plain
// TField that keeps the type. The dataset becomes the owner.
TField *makeField(TDataSet *owner, const TFieldDef &column)
{
    TField *field = nullptr;
    switch (column.type) {
    case ftString:
    case ftFixedChar:
    case ftWideString:
    case ftMemo:
        field = new TStringField(owner, column.type);
        if (column.size > 0)
            field->SetSize(column.size);
        break;
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftLargeint:
        field = new TIntegerField(owner);
        break;
    case ftFloat:
    case ftCurrency:
    case ftBCD:
        field = new TFloatField(owner);
        break;
    default:
        field = new TField(owner, column.type);
        break;
    }
    field->SetFieldName(column.name);
    return field;
}

} // namespace

TDataSet::TDataSet(QObject *owner) : QObject(owner), d(std::make_unique<Private>())
{}

// No close events run and InternalClose is not called: the derived part of the object is already
// gone at this point.
TDataSet::~TDataSet()
{
    // Fields may outlive the dataset (declared fields owned elsewhere) or die with it as children;
    // either way they must no longer reach back.
    for (TField *field : d->declared) {
        field->dataSet_ = nullptr;
        field->column_ = -1;
    }
    for (TField *field : d->made)
        field->dataSet_ = nullptr;
    d->declared.clear();
    d->made.clear();
}

bool TDataSet::Active() const
{
    return d->active;
}

void TDataSet::SetActive(bool active)
{
    if (active)
        Open();
    else
        Close();
}

// Does nothing when already open. A BeforeOpen handler or InternalOpen that throws leaves the
// dataset closed, with nothing to undo; a failure after that is undone in the catch block before
// it goes on to the caller.
void TDataSet::Open()
{
    if (d->active)
        return;
    if (BeforeOpen)
        BeforeOpen(this);
    d->columns = InternalOpen();
    try {
        bindFields();
        // Set before the first fetch, because fetchPage returns at once when nothing more is
        // expected.
        d->more = true;
        d->rows.clear();
        fetchPage();
    } catch (...) {
        // The source was opened but active is still false, so Close would return early; the
        // cleanup has to be done here.
        InternalClose();
        releaseFields();
        d->rows.clear();
        d->columns.clear();
        d->more = false;
        throw;
    }
    // Set only after the first page is in, so that page raises no rowsFetched; listeners learn of
    // it through activeChanged.
    d->active = true;
    d->current = 0;
    d->bof = true;
    // An open dataset without rows is at both ends at once.
    d->eof = d->rows.isEmpty();
    if (AfterOpen)
        AfterOpen(this);
    emit activeChanged(true);
}

void TDataSet::Close()
{
    if (!d->active)
        return;
    if (BeforeClose)
        BeforeClose(this);
    // BeforeClose has run with the rows and fields still readable; a handler that throws there
    // keeps the dataset open.
    InternalClose();
    d->active = false;
    releaseFields();
    d->rows.clear();
    d->columns.clear();
    d->more = false;
    d->current = 0;
    d->bof = d->eof = true;
    // By now all state is cleared, so the handler sees a closed dataset.
    if (AfterClose)
        AfterClose(this);
    emit activeChanged(false);
}

void TDataSet::bindFields()
{
    // Without declared fields, one field is made per column and lives until the dataset closes.
    if (d->declared.isEmpty()) {
        for (int i = 0; i < d->columns.size(); ++i) {
            TField *field = makeField(this, d->columns.at(i));
            field->dataSet_ = this;
            field->column_ = i;
            d->made.append(field);
        }
        return;
    }
    // If one declared field fails, those before it are already bound; the catch block in Open
    // unbinds them again.
    for (TField *field : d->declared)
        field->column_ = columnFor(field, d->columns);
}

// Takes the first column whose name matches without regard to case, and raises EDatabaseError when
// its type does not suit the field or no name matches. It changes nothing, so checkDeclaredFields
// can use it to test columns before they are opened.
int TDataSet::columnFor(const TField *field, const QList<TFieldDef> &columns) const
{
    for (int i = 0; i < columns.size(); ++i) {
        if (columns.at(i).name.compare(field->FieldName(), Qt::CaseInsensitive) != 0)
            continue;
        const TFieldType type = columns.at(i).type;
        if (!field->AcceptsType(type))
            throw EDatabaseError(
                u"O campo '%1' de %2 espera o tipo %3, e os dados trazem %4."_s.arg(
                    field->FieldName(), dataSetName(), fieldTypeName(field->DataType()),
                    fieldTypeName(type)));
        return i;
    }
    throw EDatabaseError(u"O campo '%1' declarado em %2 não está nos dados."_s.arg(
        field->FieldName(), dataSetName()));
}

void TDataSet::checkDeclaredFields(const QList<TFieldDef> &columns) const
{
    for (const TField *field : d->declared)
        columnFor(field, columns);
}

void TDataSet::releaseFields()
{
    for (TField *field : d->declared)
        field->column_ = -1;
    // The list is emptied and the back pointer cleared before each delete, so a dying field finds
    // no trace of itself in the dataset.
    const QList<TField *> made = std::exchange(d->made, {});
    for (TField *field : made) {
        field->dataSet_ = nullptr;
        delete field;
    }
}

void TDataSet::addField(TField *field)
{
    d->declared.append(field);
    field->dataSet_ = this;
    // The field has no column until the next Open binds it.
    field->column_ = -1;
}

void TDataSet::removeField(TField *field)
{
    // A field can be in either list, and removeOne does nothing where it is absent.
    d->declared.removeOne(field);
    d->made.removeOne(field);
    field->dataSet_ = nullptr;
    field->column_ = -1;
}

// The source of a field's value. Values lent by displayTextOf come before the cursor's row; a
// closed or empty dataset gives an invalid variant.
QVariant TDataSet::currentValue(int column) const
{
    if (d->shownRow)
        return column >= 0 && column < d->shownRow->size() ? d->shownRow->at(column) : QVariant();
    if (!d->active || d->current >= d->rows.size())
        return {};
    const QVariantList &row = d->rows.at(d->current);
    return column < row.size() ? row.at(column) : QVariant();
}

// Appends one page and returns the number of rows added. With 100 rows kept and 40 read, first is
// 100, added is 40 and rowsFetched(100, 40) is sent. InternalFetch must only append, since the
// count is the difference in size.
int TDataSet::fetchPage()
{
    if (!d->more)
        return 0;
    const int first = int(d->rows.size());
    d->more = InternalFetch(d->pageSize, d->rows);
    const int added = int(d->rows.size()) - first;
    // Without this, a source that reports more but delivers nothing would keep ensureRow and
    // fetchAll looping for ever.
    if (added == 0)
        d->more = false; // a source that gives nothing has nothing more
    if (added > 0 && d->active)
        emit rowsFetched(first, added);
    return added;
}

// Reads pages until the zero-based row is there or the source ends. With pages of 100 and 100 rows
// kept, asking for row 250 reads two more full pages. The row must not be negative.
bool TDataSet::ensureRow(int row)
{
    while (row >= d->rows.size() && d->more)
        fetchPage();
    return row < d->rows.size();
}

void TDataSet::fetchAll()
{
    while (d->more)
        fetchPage();
}

bool TDataSet::IsEmpty() const
{
    return !d->active || d->rows.isEmpty();
}

bool TDataSet::Eof() const
{
    // A closed dataset is at its end, so a loop that runs until Eof stops at once.
    return !d->active || d->eof;
}

bool TDataSet::Bof() const
{
    return !d->active || d->bof;
}

void TDataSet::checkActive() const
{
    if (!d->active)
        throw EDatabaseError(
            u"%1: operação não permitida com o conjunto de dados fechado."_s.arg(dataSetName()));
}

void TDataSet::First()
{
    checkActive();
    d->current = 0;
    d->bof = true;
    d->eof = d->rows.isEmpty();
    emit recordMoved();
}

// Past the last row the cursor stays where it is, only Eof turns true and no recordMoved is sent.
// With three rows, two calls reach the third and one more sets Eof.
void TDataSet::Next()
{
    checkActive();
    if (d->eof)
        return;
    if (ensureRow(d->current + 1)) {
        ++d->current;
        d->bof = false;
        emit recordMoved();
    } else {
        d->eof = true;
    }
}

// The mirror of Next: on the first row only Bof turns true and the cursor stays.
void TDataSet::Prior()
{
    checkActive();
    if (d->current > 0) {
        --d->current;
        d->eof = false;
        emit recordMoved();
    } else {
        d->bof = true;
    }
}

void TDataSet::Last()
{
    checkActive();
    // The last row is known only once the whole result has been read, which can take long on a
    // large one.
    fetchAll();
    d->current = d->rows.isEmpty() ? 0 : int(d->rows.size()) - 1;
    // Last sets Eof although the cursor is on a valid row; Prior clears it when it moves.
    d->eof = true;
    d->bof = d->rows.isEmpty();
    emit recordMoved();
}

int TDataSet::RecNo() const
{
    return (d->active && !d->rows.isEmpty()) ? d->current + 1 : 0;
}

void TDataSet::SetRecNo(int recNo)
{
    checkActive();
    // Record numbers start at 1. Pages up to the wanted record are read first, and a number past
    // the end raises with the cursor unmoved.
    if (recNo < 1 || !ensureRow(recNo - 1))
        throw EDatabaseError(u"%1: o registro %2 não existe."_s.arg(dataSetName()).arg(recNo));
    d->current = recNo - 1;
    d->bof = d->eof = false;
    emit recordMoved();
}

// Reads all remaining rows to count them, which is why it is not const; FetchedCount gives the
// number read so far without reading.
int TDataSet::RecordCount()
{
    if (!d->active)
        return 0;
    fetchAll();
    return int(d->rows.size());
}

int TDataSet::FieldCount() const
{
    return int(d->fields().size());
}

TField *TDataSet::Fields(int index) const
{
    // The index must lie between 0 and FieldCount() - 1; it is not checked here.
    return d->fields().at(index);
}

TField *TDataSet::FindField(const QString &fieldName) const
{
    for (TField *field : d->fields()) {
        if (field->FieldName().compare(fieldName, Qt::CaseInsensitive) == 0)
            return field;
    }
    return nullptr;
}

TField *TDataSet::FieldByName(const QString &fieldName) const
{
    if (TField *field = FindField(fieldName))
        return field;
    throw EDatabaseError(u"Campo '%1' não encontrado em %2."_s.arg(fieldName, dataSetName()));
}

// Searches from the first row, wherever the cursor is, reading pages as it goes. A match moves the
// cursor there; without one the cursor stays, though the whole result has then been read. Names
// joined by ';' need a list with one value for each, and all of them must match under the same
// options.
bool TDataSet::Locate(const QString &fieldName, const QVariant &value, TLocateOptions options)
{
    checkActive();
    QList<const TField *> fields;
    QVariantList wanted;
    if (fieldName.contains(u';')) {
        const QStringList names = fieldName.split(u';');
        wanted = value.toList();
        if (wanted.size() != names.size())
            throw EDatabaseError(u"%1: Locate com %2 campos e %3 valores."_s.arg(dataSetName())
                                     .arg(names.size())
                                     .arg(wanted.size()));
        // Spaces round the names are allowed here; an unknown name raises through FieldByName.
        for (const QString &name : names)
            fields.append(FieldByName(name.trimmed()));
    } else {
        fields.append(FieldByName(fieldName));
        wanted.append(value);
    }
    for (int row = 0; ensureRow(row); ++row) {
        const QVariantList &values = d->rows.at(row);
        bool all = true;
        // The loop stops at the first field that differs, so later fields of that row are not
        // compared.
        for (qsizetype i = 0; all && i < fields.size(); ++i)
            all = valuesMatch(values.value(fields.at(i)->column_), wanted.at(i), options);
        if (all) {
            d->current = row;
            d->bof = d->eof = false;
            emit recordMoved();
            return true;
        }
    }
    return false;
}

// Opens the dataset if need be and looks for an exact match. Unlike Locate it neither moves the
// cursor nor sends recordMoved, so views over the dataset stay put.
bool TDataSet::LookupKey(const QString &fieldName, const QVariant &value)
{
    Open();
    const TField *field = FieldByName(fieldName);
    for (int row = 0; ensureRow(row); ++row) {
        if (valuesMatch(d->rows.at(row).value(field->column_), value, 0))
            return true;
    }
    return false;
}

int TDataSet::FetchedCount() const
{
    return int(d->rows.size());
}

bool TDataSet::CanFetchMore() const
{
    return d->active && d->more;
}

int TDataSet::FetchMore()
{
    return d->active ? fetchPage() : 0;
}

// Reads only rows already fetched and never asks for a page; a row beyond them, or a field of
// another dataset, gives an invalid variant.
QVariant TDataSet::valueAt(int row, const TField *field) const
{
    if (!d->active || !field || field->dataSet_ != this || row < 0 || row >= d->rows.size())
        return {};
    return d->rows.at(row).value(field->column_);
}

QString TDataSet::displayTextAt(int row, TField *field)
{
    if (!d->active || !field || row < 0 || row >= d->rows.size())
        return {};
    // Display handlers read the dataset's own fields, so the row is made current while they run.
    // DisplayText runs the handler through the event guard, so nothing escapes between the two.
    const int saved = std::exchange(d->current, row);
    const QString text = field->DisplayText();
    d->current = saved;
    return text;
}

QVariantList TDataSet::rowValues(int row) const
{
    if (!d->active || row < 0 || row >= d->rows.size())
        return {};
    return d->rows.at(row);
}

int TDataSet::resultColumnOf(const TField *field) const
{
    return field && field->dataSet_ == this ? field->column_ : -1;
}

QString TDataSet::displayTextOf(const QVariantList &values, TField *field)
{
    if (!d->active || !field)
        return {};
    // As displayTextAt: the handlers read the dataset's own fields, so the values stand in for the
    // current row while they run; DisplayText runs the handler through the event guard.
    const QVariantList *saved = std::exchange(d->shownRow, &values);
    const QString text = field->DisplayText();
    d->shownRow = saved;
    return text;
}

int TDataSet::PageSize() const
{
    return d->pageSize;
}

void TDataSet::SetPageSize(int rows)
{
    // At least 1, so a page always asks for something; a size of 0 becomes 1. It takes effect at
    // the next fetch.
    d->pageSize = qMax(1, rows);
}

QString TDataSet::dataSetName() const
{
    // The name used in error messages; an unnamed dataset goes by its class name.
    return objectName().isEmpty() ? QString::fromLatin1(metaObject()->className()) : objectName();
}

// Gives derived classes the rows themselves, to change in place. Whoever changes their order must
// call rowsReordered afterwards.
QList<QVariantList> &TDataSet::rowStore()
{
    return d->rows;
}

const QList<QVariantList> &TDataSet::fetchedRows() const
{
    return d->rows;
}

void TDataSet::rowsReordered()
{
    d->current = 0;
    d->bof = true;
    d->eof = d->rows.isEmpty();
    // While closed there is no content that a view could be showing, so nothing is sent.
    if (d->active)
        emit contentReset();
}

const QList<TFieldDef> &TDataSet::resultColumns() const
{
    return d->columns;
}

int TDataSet::columnOf(const TField *field)
{
    // Unlike resultColumnOf, this does not check which dataset the field belongs to.
    return field ? field->column_ : -1;
}

#pragma once
// The VCL's TDataSet: a result read through a cursor (First/Next/Prior/Last, Eof/Bof, RecNo), its
// fields, and the open/close events. Rows come from the source on demand, a page at a time, and
// are kept once read: opening reads one page, Next reads on when it runs past what is there, and
// Locate reads only as far as its match. RecordCount and Last read the whole result.
//
// Fields are the declared ones (TField::SetDataSet), in their order, each bound by name (without
// case) to a column of the result when the dataset opens. A declared field that the result lacks,
// or whose column has an incompatible type, fails the open with EDatabaseError naming the field
// and the dataset. Without declared fields the dataset makes one field per column; those are
// destroyed by Close.
//
// BeforeOpen, AfterOpen, BeforeClose and AfterClose are called directly, not through the event
// guard: an exception from BeforeOpen fails the open and reaches the caller of Open.
//
// Subclasses supply the rows through InternalOpen, InternalFetch and InternalClose, and must close
// their source in their own destructor (the base cannot call them from its one).
#include "TFieldDef.h"
#include "vcl_export.h"

#include <QList>
#include <QObject>
#include <QVariant>
#include <functional>
#include <memory>

class TDataSet;
class TField;

using TDataSetNotifyEvent = std::function<void(TDataSet *dataSet)>;

enum TLocateOption { loCaseInsensitive = 1, loPartialKey = 2 };
using TLocateOptions = int; // bitwise or of TLocateOption values

class OMV_VCL_EXPORT TDataSet : public QObject
{
    Q_OBJECT
public:
    explicit TDataSet(QObject *owner = nullptr);
    ~TDataSet() override;
    Q_DISABLE_COPY_MOVE(TDataSet)

    bool Active() const;
    void SetActive(bool active);
    // Opening an open dataset and closing a closed one do nothing.
    void Open();
    void Close();

    // True when closed or when the open result has no row.
    bool IsEmpty() const;
    bool Eof() const;
    bool Bof() const;
    // Moving the cursor of a closed dataset raises EDatabaseError.
    void First();
    void Next();
    void Prior();
    void Last();
    // 1-based; 0 while closed or empty.
    int RecNo() const;
    void SetRecNo(int recNo);
    // Reads the whole result; 0 while closed.
    int RecordCount();

    int FieldCount() const;
    TField *Fields(int index) const;
    // Null when no field has that name (compared without case).
    TField *FindField(const QString &fieldName) const;
    // Raises EDatabaseError naming the field and the dataset when there is none.
    TField *FieldByName(const QString &fieldName) const;

    // Moves to the first row whose field holds value (text compared as text, numbers by value),
    // reading on only as far as needed. False, and the cursor unmoved, when no row matches.
    // Several fields are named joined by ';', with value a QVariantList of one value each.
    bool Locate(const QString &fieldName, const QVariant &value, TLocateOptions options = 0);
    // Whether a row holds value in the field, asked the cheapest way the dataset has; the cursor
    // does not move. This base opens the dataset if needed and scans it; a query asks its database.
    virtual bool LookupKey(const QString &fieldName, const QVariant &value);

    // For grids over a large result: the rows read so far, whether the source has more, reading
    // one more page, and a field's value or display text in any read row without moving the cursor.
    int FetchedCount() const;
    bool CanFetchMore() const;
    int FetchMore();
    QVariant valueAt(int row, const TField *field) const;
    QString displayTextAt(int row, TField *field);
    // A read row's values in the order of the open result's columns (empty when out of range), the
    // column a field is bound to (-1 when unbound), and a field's display text for values of a
    // row that was read elsewhere (a window of the same statement, in the same column order):
    // the display handlers see those values as the current row while they run.
    QVariantList rowValues(int row) const;
    int resultColumnOf(const TField *field) const;
    QString displayTextOf(const QVariantList &values, TField *field);
    // Rows read per page; 100 unless set.
    int PageSize() const;
    void SetPageSize(int rows);

    TDataSetNotifyEvent BeforeOpen;
    TDataSetNotifyEvent AfterOpen;
    TDataSetNotifyEvent BeforeClose;
    TDataSetNotifyEvent AfterClose;

signals:
    void activeChanged(bool active);
    void recordMoved();
    // Rows [first, first + count) were read from the source.
    void rowsFetched(int first, int count);
    // The rows were replaced or put in another order while open; the cursor is on the first.
    void contentReset();

protected:
    // Starts the result and returns its columns. Raises on failure; nothing is open then.
    virtual QList<TFieldDef> InternalOpen() = 0;
    // Appends up to maxRows rows (values in column order; a source that holds its rows in memory
    // may give them all at once) and returns whether more may follow.
    virtual bool InternalFetch(int maxRows, QList<QVariantList> &rows) = 0;
    virtual void InternalClose() = 0;

    // The name messages give the dataset: its object name, else its class.
    QString dataSetName() const;
    // Raises EDatabaseError when closed.
    void checkActive() const;
    // Reads the rest of the result into the kept rows.
    void fetchAll();
    // Raises the EDatabaseError that opening over these columns would raise for the declared
    // fields (one missing, or fed by an incompatible type).
    void checkDeclaredFields(const QList<TFieldDef> &columns) const;
    // The kept rows, for datasets that hold their content in memory and reorder it; call
    // rowsReordered afterwards.
    QList<QVariantList> &rowStore();
    const QList<QVariantList> &fetchedRows() const;
    void rowsReordered();
    const QList<TFieldDef> &resultColumns() const;
    // The column a field is bound to in the open result, or -1.
    static int columnOf(const TField *field);

private:
    friend class TField;
    struct Private;

    void addField(TField *field);
    void removeField(TField *field);
    QVariant currentValue(int column) const;
    void bindFields();
    int columnFor(const TField *field, const QList<TFieldDef> &columns) const;
    void releaseFields();
    bool ensureRow(int row);
    int fetchPage();

    std::unique_ptr<Private> d;
};

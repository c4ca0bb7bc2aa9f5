#pragma once
// The VCL's client dataset: a dataset whose whole content is a data packet held in memory.
// SetData replaces the content and leaves the dataset open on its first row; it takes the packet
// only when every declared field is there with a compatible type. Closing drops the content, as
// the VCL's does. Rows follow the index in force: IndexName (one of IndexDefs) or IndexFieldNames
// (fields joined by ';', ascending); setting one clears the other, and with neither the rows keep
// the packet's order.
#include "DataPacket.h"
#include "TDataSet.h"
#include "TIndexDefs.h"

class OMV_VCL_EXPORT TClientDataSet : public TDataSet
{
    Q_OBJECT
public:
    explicit TClientDataSet(QObject *owner = nullptr);
    ~TClientDataSet() override;

    // Raises EDatabaseError, keeping the content it had, when the packet lacks a declared field
    // or carries one with an incompatible type, when a row does not have one value per field, or
    // when the index in force names a field the packet does not have. The open events run.
    void SetData(DataPacket packet);
    // The content in its current order; empty while closed.
    DataPacket Data() const;

    TIndexDefs &IndexDefs();
    const TIndexDefs &IndexDefs() const;
    QString IndexName() const;
    // While open, reorders the rows at once (cursor on the first) and raises EDatabaseError for an
    // index that IndexDefs does not have; while closed, the check waits for the next SetData.
    void SetIndexName(const QString &name);
    QString IndexFieldNames() const;
    void SetIndexFieldNames(const QString &fieldNames);

protected:
    QList<TFieldDef> InternalOpen() override;
    bool InternalFetch(int maxRows, QList<QVariantList> &rows) override;
    void InternalClose() override;

private:
    struct Private;
    struct SortKey;

    QList<SortKey> sortKeys(const QList<TFieldDef> &fields) const;
    static void sortRows(QList<QVariantList> &rows, const QList<SortKey> &keys, int ordinal);
    void setIndex(const QString &name, const QString &fieldNames);
    void reorder();

    std::unique_ptr<Private> d;
};

#pragma once
// The table a picker dialog shows: one column per visible field, headed by its display label,
// showing its display text (so display handlers format every row with that row's values). Rows
// come from a PickerRowSource; a row still being read shows "…". With marks, the first column
// carries a check box that reads and writes the marked keys.
#include "pickers_export.h"

#include <QAbstractTableModel>

class MarkedKeys;
class PickerRowSource;
class TField;

class OMV_PICKERS_EXPORT PickerModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    PickerModel(PickerRowSource &source, QList<TField *> columns, MarkedKeys *marks,
                QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The key of a row that has been read; empty otherwise.
    QString keyAt(int row) const;
    const QList<TField *> &columns() const { return columns_; }
    // Toggles the mark of a row that has been read; false when it has not.
    bool toggle(int row);
    // The marks changed elsewhere (mark all, paste): repaint the check boxes.
    void marksChanged();

signals:
    void marksToggled();

private:
    void followRowCount();

    PickerRowSource &source_;
    QList<TField *> columns_;
    MarkedKeys *marks_;
    int shown_ = 0;
};

/*
 * Presents a PickerRowSource to a Qt view as a table, with optional check boxes in the first
 * column. The model holds its own row count, shown_, and moves it only between Qt's begin and end
 * calls, in answer to the source's signals. Cells are fetched by data() on demand, and the asking
 * is what makes a source read rows it lacks. A tick from the view and toggle() both end in
 * setData(), which changes the shared MarkedKeys and tells listeners.
 */
#include "PickerModel.h"

#include "MarkedKeys.h"
#include "PickerRowSource.h"

#include <vcl/TDataSet.h>
#include <vcl/TField.h>

using namespace Qt::StringLiterals;

PickerModel::PickerModel(PickerRowSource &source, QList<TField *> columns, MarkedKeys *marks,
                         QObject *parent)
    : QAbstractTableModel(parent), source_(source), columns_(std::move(columns)), marks_(marks)
{
    shown_ = source_.rowCount();
    connect(&source_, &PickerRowSource::searchReset, this, [this] {
        beginResetModel();
        shown_ = source_.rowCount();
        endResetModel();
    });
    connect(&source_, &PickerRowSource::countChanged, this, &PickerModel::followRowCount);
    // The row count must catch up first, because dataChanged may only name rows the view already
    // knows. With first 200, count 100 and 250 rows shown, last is min(300, 250) - 1 = 249.
    connect(&source_, &PickerRowSource::rowsLoaded, this, [this](int first, int count) {
        followRowCount();
        const int last = qMin(first + count, shown_) - 1;
        if (count > 0 && last >= first)
            emit dataChanged(index(first, 0), index(last, columnCount() - 1));
    });
}

// The source has already changed its count when it signals, so shown_ keeps the old one until Qt
// has been told. Going from 100 to 250 inserts rows 100 to 249, going back removes the same range,
// and an equal count emits nothing.
void PickerModel::followRowCount()
{
    const int rows = source_.rowCount();
    if (rows > shown_) {
        beginInsertRows({}, shown_, rows - 1);
        shown_ = rows;
        endInsertRows();
    } else if (rows < shown_) {
        beginRemoveRows({}, rows, shown_ - 1);
        shown_ = rows;
        endRemoveRows();
    }
}

int PickerModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : shown_;
}

int PickerModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(columns_.size());
}

QVariant PickerModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= shown_)
        return {};
    // A null row means not read yet. The pointer belongs to the source, so it is used here and not
    // kept.
    const QVariantList *row = source_.row(index.row());
    if (role == Qt::DisplayRole) {
        if (!row)
            return u"…"_s;
        return source_.dataSet().displayTextOf(*row, columns_.at(index.column()));
    }
    if (role == Qt::CheckStateRole && marks_ && index.column() == 0) {
        if (!row)
            return Qt::Unchecked;
        return marks_->contains(source_.keyOf(*row)) ? Qt::Checked : Qt::Unchecked;
    }
    return {};
}

bool PickerModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // An invalid index has column -1, so this test turns it away too.
    if (role != Qt::CheckStateRole || !marks_ || index.column() != 0)
        return false;
    const QString key = keyAt(index.row());
    // Null, not merely empty: a row that is still unread cannot be marked.
    if (key.isNull())
        return false;
    if (value.value<Qt::CheckState>() == Qt::Checked)
        marks_->insert(key);
    else
        marks_->remove(key);
    emit dataChanged(index, index, {Qt::CheckStateRole});
    emit marksToggled();
    return true;
}

bool PickerModel::toggle(int row)
{
    const QString key = keyAt(row);
    if (key.isNull() || !marks_)
        return false;
    const bool marked = marks_->contains(key);
    // Going through setData() keeps the repaint and marksToggled in one place.
    return setData(index(row, 0), marked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

// Repaints without emitting marksToggled, since the change did not start here.
void PickerModel::marksChanged()
{
    if (shown_ > 0)
        emit dataChanged(index(0, 0), index(shown_ - 1, 0), {Qt::CheckStateRole});
}

Qt::ItemFlags PickerModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (marks_ && index.column() == 0)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant PickerModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < columns_.size())
        return columns_.at(section)->DisplayLabel();
    return QAbstractTableModel::headerData(section, orientation, role);
}

QString PickerModel::keyAt(int row) const
{
    if (row < 0 || row >= shown_)
        return {};
    const QVariantList *values = source_.row(row);
    return values ? source_.keyOf(*values) : QString();
}

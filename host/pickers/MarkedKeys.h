#pragma once
// The keys marked in a list picker. Marks are held here, never in widgets. They are either a list
// of keys in the order first marked, or "every row of the dataset, except these": "Marcar todos"
// over the whole list costs nothing then, and the keys are read from the database only when the
// selection is confirmed (expansion()). The order is the same either way: the keys marked before
// "Marcar todos", then the other rows in the order the database reads them, then the keys marked
// again after.
//
// Keys handed in are keys of the dataset's rows (checked ones, as a paste checks them); a key the
// dataset turned out not to have goes through drop().
#include "OrderedKeys.h"
#include "pickers_export.h"

#include <QSet>

class OMV_PICKERS_EXPORT MarkedKeys
{
public:
    // The marks while every row is marked, as a copy that may be read on another thread while
    // the marks change: confirming writes before, the rows read from the database that keeps()
    // takes, then after; marking all again looks among the rows for those not isMarked().
    class Expansion
    {
    public:
        bool keeps(const QString &key) const
        {
            return !before_.contains(key) && !except_.contains(key);
        }
        // Whether the key of a row was marked when the copy was taken.
        bool isMarked(const QString &key) const
        {
            return before_.contains(key) || after_.contains(key) || !except_.contains(key);
        }
        QStringList before() const { return before_.keys(); }
        QStringList after() const { return after_.keys(); }

    private:
        friend class MarkedKeys;
        OrderedKeys before_;
        OrderedKeys after_;
        QSet<QString> except_;
    };

    bool contains(const QString &key) const;
    // How many keys are marked; -1 while every row is marked and the row count is not known.
    qsizetype size() const;
    bool isEmpty() const { return size() == 0; }
    // True when the key was not marked before.
    bool insert(const QString &key);
    // True when the key was marked.
    bool remove(const QString &key);
    // Unmarks a key the dataset does not have (a stale key of an incoming selection).
    void drop(const QString &key);
    void clear();
    // Room for that many keys marked one by one.
    void reserve(qsizetype count);

    // Marks every row of the dataset. False when that cannot be kept as a state (every row was
    // marked already, then some unmarked): the caller then marks the rows' keys one by one.
    bool markAllRows();
    // Whether every row is marked, but for some: the keys are then known only by expansion().
    bool allRows() const { return allRows_; }
    // The dataset's row count (-1 while not known): what size() counts from when every row is.
    void setRowCount(qint64 rows) { rowCount_ = rows; }

    // The marked keys in the order marked; only when allRows() is false.
    QStringList keys() const;
    Expansion expansion() const;
    // Changes at every change of the marks.
    quint64 revision() const { return revision_; }

private:
    // Alone when allRows_ is false: the marked keys. Otherwise the keys marked before every row
    // was; they are never in except_.
    OrderedKeys before_;
    // With allRows_: keys unmarked since (after_ holds those marked again, so after_ is inside
    // except_ and the rows' own keys never repeat them).
    QSet<QString> except_;
    OrderedKeys after_;
    bool allRows_ = false;
    qint64 rowCount_ = -1;
    quint64 revision_ = 0;
};

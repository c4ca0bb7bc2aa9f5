#pragma once
// The keys marked in a list picker: a set that remembers the order in which keys were first
// marked, so the selection string keeps the user's order. Marks are held here, never in widgets,
// so marking a million rows costs a million set entries and nothing more.
#include "components_export.h"

#include <QHash>
#include <QStringList>

class OMV_COMPONENTS_EXPORT MarkedKeys
{
public:
    bool contains(const QString &key) const { return position_.contains(key); }
    qsizetype size() const { return position_.size(); }
    bool isEmpty() const { return position_.isEmpty(); }
    // True when the key was not marked before.
    bool insert(const QString &key);
    // True when the key was marked.
    bool remove(const QString &key);
    void clear();
    // Room for that many keys in all, so marking a million does not rehash on the way.
    void reserve(qsizetype count);
    // The marked keys in the order they were first marked.
    QStringList keys() const;

private:
    QHash<QString, qsizetype> position_; // key -> index in order_
    QStringList order_;                  // removed keys leave a null entry until compacted
    qsizetype holes_ = 0;

    void compact();
};

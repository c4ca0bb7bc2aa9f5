#pragma once
// A set of keys that remembers the order in which they were first added, so the selection string
// keeps the user's order. Adding and removing cost one hash look-up each.
#include "pickers_export.h"

#include <QHash>
#include <QStringList>

class OMV_PICKERS_EXPORT OrderedKeys
{
public:
    bool contains(const QString &key) const { return position_.contains(key); }
    qsizetype size() const { return position_.size(); }
    bool isEmpty() const { return position_.isEmpty(); }
    // True when the key was not there before.
    bool insert(const QString &key);
    // True when the key was there.
    bool remove(const QString &key);
    void clear();
    // Room for that many keys in all, so adding a million does not rehash on the way.
    void reserve(qsizetype count);
    // The keys in the order they were first added.
    QStringList keys() const;

private:
    QHash<QString, qsizetype> position_; // key -> index in order_
    QStringList order_;                  // removed keys leave a null entry until compacted
    qsizetype holes_ = 0;

    void compact();
};

#include "OrderedKeys.h"

bool OrderedKeys::insert(const QString &key)
{
    // One look-up, not two: marking a million keys spends most of its time here.
    const qsizetype before = position_.size();
    qsizetype &position = position_[key];
    if (position_.size() == before)
        return false;
    position = order_.size();
    order_.append(key);
    return true;
}

bool OrderedKeys::remove(const QString &key)
{
    const auto it = position_.constFind(key);
    if (it == position_.constEnd())
        return false;
    order_[it.value()] = QString();
    position_.erase(it);
    ++holes_;
    // Keep the holes below half the list, so removing stays cheap and keys() stays linear.
    if (holes_ > 1024 && holes_ * 2 > order_.size())
        compact();
    return true;
}

void OrderedKeys::clear()
{
    position_.clear();
    order_.clear();
    holes_ = 0;
}

void OrderedKeys::reserve(qsizetype count)
{
    position_.reserve(count);
    order_.reserve(count);
}

QStringList OrderedKeys::keys() const
{
    if (holes_ == 0)
        return order_;
    QStringList keys;
    keys.reserve(position_.size());
    for (const QString &key : order_) {
        if (!key.isNull())
            keys.append(key);
    }
    return keys;
}

void OrderedKeys::compact()
{
    QStringList kept = keys();
    position_.clear();
    position_.reserve(kept.size());
    for (qsizetype i = 0; i < kept.size(); ++i)
        position_.insert(kept.at(i), i);
    order_ = std::move(kept);
    holes_ = 0;
}

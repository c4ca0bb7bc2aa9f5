/*
 * Keeps the marks in one of two states, told apart by allRows_. Before markAllRows(), before_
 * alone holds them; afterwards before_ can only shrink, except_ collects the unmarked keys and
 * after_ those marked again. clear() returns to the first state.
 */
#include "MarkedKeys.h"

bool MarkedKeys::contains(const QString &key) const
{
    if (before_.contains(key))
        return true;
    if (!allRows_)
        return false;
    return after_.contains(key) || !except_.contains(key);
}

// With 100 rows, 3 unmarked and 1 of those marked again, this gives 100 - 3 + 1 = 98. before_ is
// not added, as its keys are rows already counted.
qsizetype MarkedKeys::size() const
{
    if (!allRows_)
        return before_.size();
    if (rowCount_ < 0)
        return -1;
    // Every row but the ones unmarked, plus those marked again (after_ lies inside except_).
    return qMax<qint64>(0, rowCount_ - except_.size() + after_.size());
}

bool MarkedKeys::insert(const QString &key)
{
    if (!allRows_) {
        if (!before_.insert(key))
            return false;
    } else {
        if (contains(key))
            return false;
        // A key not contained here is in except_. It stays there, so keeps() skips its row and the
        // key comes from after_ alone.
        after_.insert(key);
    }
    ++revision_;
    return true;
}

bool MarkedKeys::remove(const QString &key)
{
    if (!allRows_) {
        if (!before_.remove(key))
            return false;
        ++revision_;
        return true;
    }
    const bool marked = contains(key);
    before_.remove(key);
    after_.remove(key);
    except_.insert(key);
    if (marked)
        ++revision_;
    return marked;
}

void MarkedKeys::drop(const QString &key)
{
    // Not a row: it must not count among the rows unmarked either.
    const bool marked = before_.remove(key) | after_.remove(key);
    except_.remove(key);
    if (marked)
        ++revision_;
}

void MarkedKeys::clear()
{
    before_.clear();
    after_.clear();
    except_.clear();
    allRows_ = false;
    ++revision_;
}

void MarkedKeys::reserve(qsizetype count)
{
    if (!allRows_)
        before_.reserve(count);
}

bool MarkedKeys::markAllRows()
{
    if (!allRows_) {
        allRows_ = true;
        ++revision_;
        return true;
    }
    // False as soon as except_ holds a key, even when all its keys were marked again.
    return except_.isEmpty();
}

QStringList MarkedKeys::keys() const
{
    return allRows_ ? QStringList() : before_.keys();
}

MarkedKeys::Expansion MarkedKeys::expansion() const
{
    Expansion expansion;
    expansion.before_ = before_;
    expansion.after_ = after_;
    expansion.except_ = except_;
    return expansion;
}

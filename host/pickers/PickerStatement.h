#pragma once
// How a picker over a query asks the database for what it shows: the query's statement wrapped as
// a subquery, with a search condition on chosen columns, a window of rows (LIMIT/OFFSET), a count,
// or the key column of the rows. The search text only ever reaches SQL as bound values, with the
// LIKE wildcards it holds escaped; column names are checked to be bare identifiers. The same
// statements run on SQLite and PostgreSQL (case-insensitive LIKE there is ILIKE).
#include "pickers_export.h"

#include <QStringList>
#include <QVariantMap>

struct PickerSearch
{
    QString text;        // empty: every row
    bool prefix = false; // the column starts with the text; else contains it
    QStringList columns; // the columns searched
    bool operator==(const PickerSearch &) const = default;
};

class OMV_PICKERS_EXPORT PickerStatement
{
public:
    // Raises EDatabaseError when the key or a searched column is not a bare identifier.
    PickerStatement(const QString &innerStatement, const QString &driver, const QString &keyColumn);

    // The rows of the search, in the statement's order; binds :OMV_LIMIT and :OMV_OFFSET too.
    QString window(const PickerSearch &search) const;
    QString count(const PickerSearch &search) const;
    // One row holding 1 per row of the search: a count taken step by step, which can stop as
    // soon as a newer search makes it useless (SQLite cannot cancel a running COUNT).
    QString steppedCount(const PickerSearch &search) const;
    // Whether counts are taken step by step on this engine.
    bool countsByStepping() const { return caseFoldingLike_; }
    // The key column of the rows of the search, in no particular order: the statement's final
    // ORDER BY is left out, so the engine reads the keys the cheapest way it has.
    QString keys(const PickerSearch &search) const;
    // The keys among n candidates bound as :OMV_K0 ... (compared as text).
    QString keysIn(int n) const;
    // The values the search condition binds.
    QVariantMap searchValues(const PickerSearch &search) const;

    // The LIKE pattern for text: '\' escapes '%', '_' and itself.
    static QString likePattern(const QString &text, bool prefix);

private:
    QString condition(const PickerSearch &search) const;
    QStringList patterns(const PickerSearch &search) const;

    QString inner_;
    QString unordered_; // inner_ without its final ORDER BY
    QString keyColumn_;
    bool caseFoldingLike_ = false;
};

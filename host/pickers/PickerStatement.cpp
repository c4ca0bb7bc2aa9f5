/*
 * Builds the SQL text and the bound values for a picker's searches. The constructor trims the
 * inner statement so that it can stand as a subquery, and each builder wraps it and appends the
 * same condition. The placeholders in that condition and the values from searchValues() are
 * numbered by two separate loops over the same columns and patterns, so a change to one must be
 * made in the other.
 */
#include "PickerStatement.h"

#include "UnorderedStatement.h"

#include <vcl/Exceptions.h>

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

// Column names cannot be bound as values, so they go into the SQL as text. This pattern admits
// CODE_1 but refuses a dotted or quoted name, or one with a space.
void checkIdentifier(const QString &name)
{
    static const QRegularExpression identifier(u"^[A-Za-z_][A-Za-z0-9_$]*$"_s);
    if (!identifier.match(name).hasMatch())
        throw EDatabaseError(u"'%1' não é um nome de coluna para pesquisa."_s.arg(name));
}

QString asText(const QString &column)
{
    // LIKE and the key lookup compare text, so numeric and date columns are cast first.
    return u"CAST(%1 AS VARCHAR(250))"_s.arg(column);
}

} // namespace

PickerStatement::PickerStatement(const QString &innerStatement, const QString &driver,
                                 const QString &keyColumn)
    : inner_(innerStatement), keyColumn_(keyColumn), caseFoldingLike_(driver == u"QSQLITE"_s)
{
    checkIdentifier(keyColumn);
    // A semicolon left at the end would close the statement inside the parentheses of the
    // subquery. The loop also handles mixed endings such as "; ;".
    while (!inner_.isEmpty() && (inner_.back().isSpace() || inner_.back() == u';'))
        inner_.chop(1);
    unordered_ = withoutFinalOrderBy(inner_);
}

QString PickerStatement::likePattern(const QString &text, bool prefix)
{
    QString escaped;
    escaped.reserve(text.size() + 4);
    for (QChar c : text) {
        // Contains-search for 50% gives %50\%%, and prefix search for a_b gives a\_b%.
        if (c == u'\\' || c == u'%' || c == u'_')
            escaped.append(u'\\');
        escaped.append(c);
    }
    return (prefix ? QString() : u"%"_s) + escaped + u"%"_s;
}

QStringList PickerStatement::patterns(const PickerSearch &search) const
{
    const QString text = search.text.trimmed();
    if (text.isEmpty())
        return {};
    QStringList result{likePattern(text, search.prefix)};
    // A code typed with its mask literals ("123.456.789-01") also finds it as stored, digits only.
    static const QRegularExpression literals(u"[./\\- ]"_s);
    QString bare = text;
    bare.remove(literals);
    // Text made only of literals, such as "--", would leave an empty pattern that matches every
    // non-null value, so it adds none.
    if (!bare.isEmpty() && bare != text)
        result.append(likePattern(bare, search.prefix));
    return result;
}

QString PickerStatement::condition(const PickerSearch &search) const
{
    const QStringList pats = patterns(search);
    if (pats.isEmpty() || search.columns.isEmpty())
        return {};
    // SQLite's LIKE ignores case already; PostgreSQL needs ILIKE.
    const QString like = caseFoldingLike_ ? u"LIKE"_s : u"ILIKE"_s;
    QStringList terms;
    for (qsizetype c = 0; c < search.columns.size(); ++c) {
        checkIdentifier(search.columns.at(c));
        // Column index, then pattern index: two columns and two patterns give OMV_S0_0, OMV_S0_1,
        // OMV_S1_0 and OMV_S1_1, joined by OR.
        for (qsizetype p = 0; p < pats.size(); ++p)
            terms.append(u"%1 %2 :OMV_S%3_%4 ESCAPE '\\'"_s.arg(asText(search.columns.at(c)), like)
                             .arg(c)
                             .arg(p));
    }
    return u"\nWHERE "_s + terms.join(u" OR "_s);
}

QVariantMap PickerStatement::searchValues(const PickerSearch &search) const
{
    QVariantMap values;
    const QStringList pats = patterns(search);
    if (pats.isEmpty())
        return values;
    for (qsizetype c = 0; c < search.columns.size(); ++c) {
        for (qsizetype p = 0; p < pats.size(); ++p)
            values.insert(u"OMV_S%1_%2"_s.arg(c).arg(p), pats.at(p));
    }
    return values;
}

QString PickerStatement::window(const PickerSearch &search) const
{
    // Both texts are filled in by one arg() call, so a percent sign followed by a digit in the
    // inner statement is not taken for a marker.
    return u"SELECT * FROM (\n%1\n) OMV_PICK%2\nLIMIT :OMV_LIMIT OFFSET :OMV_OFFSET"_s.arg(
        inner_, condition(search));
}

QString PickerStatement::count(const PickerSearch &search) const
{
    return u"SELECT COUNT(*) FROM (\n%1\n) OMV_PICK%2"_s.arg(inner_, condition(search));
}

QString PickerStatement::steppedCount(const PickerSearch &search) const
{
    return u"SELECT 1 FROM (\n%1\n) OMV_PICK%2"_s.arg(inner_, condition(search));
}

QString PickerStatement::keys(const PickerSearch &search) const
{
    // The condition stands outside the subquery, so a searched column must be one the inner
    // statement returns.
    return u"SELECT %1 FROM (\n%2\n) OMV_PICK%3"_s.arg(keyColumn_, unordered_, condition(search));
}

QString PickerStatement::keysIn(int n) const
{
    QStringList names;
    for (int i = 0; i < n; ++i)
        names.append(u":OMV_K"_s + QString::number(i));
    return u"SELECT %1 FROM (\n%2\n) OMV_PICK\nWHERE %3 IN (%4)"_s.arg(
        keyColumn_, inner_, asText(keyColumn_), names.join(u", "_s));
}

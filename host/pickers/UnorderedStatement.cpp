/*
 * Cuts the last top-level ORDER BY off a statement when that cannot change which rows it gives.
 * topLevelWords() scans the text once and lists the words outside quotes, comments and parentheses
 * with their positions; withoutFinalOrderBy() looks for keywords in that list alone. In each
 * doubtful case the statement comes back unchanged.
 */
#include "UnorderedStatement.h"

#include <QList>

using namespace Qt::StringLiterals;

namespace {

// A word of the statement outside quotes, comments and parentheses.
struct Word
{
    qsizetype start;
    QString text; // upper case
};

// Underscore and dollar count as word characters, so a column such as ORDER_ID stays one word and
// is not taken for ORDER.
bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

// The top-level words of sql, or nothing when its quotes or parentheses do not close (then the
// statement is left as it is).
bool topLevelWords(const QString &sql, QList<Word> &words)
{
    int depth = 0;
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = sql.at(i);
        if (c == u'\'' || c == u'"' || c == u'`' || c == u'[') {
            const QChar close = c == u'[' ? u']' : c;
            qsizetype j = i + 1;
            while (true) {
                if (j >= n)
                    return false;
                if (sql.at(j) == close) {
                    // In 'it''s' the second quote is followed by a third character equal to it, so
                    // both are skipped and the text goes on to the last quote. Square brackets
                    // have no such doubling here.
                    if (close != u']' && j + 1 < n && sql.at(j + 1) == close) {
                        j += 2; // a doubled quote inside the quotes
                        continue;
                    }
                    break;
                }
                ++j;
            }
            i = j + 1;
        } else if (c == u'-' && i + 1 < n && sql.at(i + 1) == u'-') {
            const qsizetype end = sql.indexOf(u'\n', i);
            // A line comment that ends the text without a newline is complete, unlike an open
            // block comment, which fails the scan.
            i = end < 0 ? n : end + 1;
        } else if (c == u'/' && i + 1 < n && sql.at(i + 1) == u'*') {
            const qsizetype end = sql.indexOf(u"*/"_s, i + 2);
            if (end < 0)
                return false;
            i = end + 2;
        } else if (c == u'(') {
            ++depth;
            ++i;
        } else if (c == u')') {
            if (--depth < 0)
                return false;
            ++i;
        } else if (isWordChar(c)) {
            qsizetype j = i;
            while (j < n && isWordChar(sql.at(j)))
                ++j;
            // Words in parentheses are skipped, so the ORDER BY of a subquery or a window is never
            // the one cut.
            if (depth == 0)
                words.append({i, sql.mid(i, j - i).toUpper()});
            i = j;
        } else {
            ++i;
        }
    }
    return depth == 0;
}

} // namespace

QString withoutFinalOrderBy(const QString &statement)
{
    QList<Word> words;
    if (!topLevelWords(statement, words))
        return statement;
    qsizetype order = -1;
    // Searching from the end finds the last pair. With fewer than two words the index starts
    // negative and the loop does not run.
    for (qsizetype w = words.size() - 2; w >= 0; --w) {
        if (words.at(w).text == u"ORDER"_s && words.at(w + 1).text == u"BY"_s) {
            order = w;
            break;
        }
    }
    if (order < 0)
        return statement;
    for (qsizetype w = order + 2; w < words.size(); ++w) {
        const QString &word = words.at(w).text;
        if (word == u"LIMIT"_s || word == u"OFFSET"_s || word == u"FETCH"_s || word == u"FOR"_s ||
            word == u"ROWS"_s || word == u"UNION"_s || word == u"INTERSECT"_s ||
            word == u"EXCEPT"_s)
            return statement;
    }
    for (qsizetype w = 0; w + 1 < order; ++w) {
        if (words.at(w).text == u"DISTINCT"_s && words.at(w + 1).text == u"ON"_s)
            return statement;
    }
    // "SELECT A FROM T ORDER BY A" has ORDER at position 16, so the first 16 characters remain,
    // trailing space included.
    return statement.left(words.at(order).start);
}

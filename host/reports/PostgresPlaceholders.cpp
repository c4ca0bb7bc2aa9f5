/*
 * Rewrites a statement in one pass, jumping over quoted text and comments. Text between
 * placeholders is copied in blocks, so copied moves on only when a placeholder is written.
 */
#include "PostgresPlaceholders.h"

using namespace Qt::StringLiterals;

PositionalStatement toPositionalPlaceholders(const QString &sql)
{
    PositionalStatement out;
    out.text.reserve(sql.size());
    const qsizetype n = sql.size();
    qsizetype copied = 0; // sql[copied, i) is still to be copied
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = sql.at(i);
        if (c == u'\'' || c == u'"') {
            const qsizetype end = sql.indexOf(c, i + 1);
            // A doubled quote needs no case of its own: in 'it''s' a second literal opens right
            // where the first closes.
            i = end < 0 ? n : end;
        } else if (c == u'-' && i + 1 < n && sql.at(i + 1) == u'-') {
            const qsizetype end = sql.indexOf(u'\n', i);
            i = end < 0 ? n : end;
        } else if (c == u'/' && i + 1 < n && sql.at(i + 1) == u'*') {
            const qsizetype end = sql.indexOf(u"*/"_s, i + 2);
            i = end < 0 ? n : end + 1;
        } else if (c == u':') {
            if (i + 1 < n && sql.at(i + 1) == u':') {
                ++i;
                continue;
            }
            qsizetype j = i + 1;
            while (j < n && (sql.at(j).isLetterOrNumber() || sql.at(j) == u'_'))
                ++j;
            if (j > i + 1) {
                out.text += QStringView(sql).mid(copied, i - copied);
                out.names.append(sql.mid(i + 1, j - i - 1));
                // The number is the list's new length: :A, :B, :A become $1, $2, $3.
                out.text += u'$' + QString::number(out.names.size());
                copied = j;
            }
            // The loop's ++i then lands on j; a lone colon stays in the text.
            i = j - 1;
        }
    }
    out.text += QStringView(sql).mid(copied);
    return out;
}

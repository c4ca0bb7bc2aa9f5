/*
 * Skips blanks, opening parentheses and both comment forms, then takes the letters and underscores
 * that follow: "(select 1)" gives "SELECT". A block comment left open gives an empty string.
 */
#include "ReportStatementCommand.h"

using namespace Qt::StringLiterals;

QString reportStatementCommand(const QString &sql)
{
    qsizetype i = 0;
    const qsizetype n = sql.size();
    while (i < n) {
        if (sql.at(i).isSpace() || sql.at(i) == u'(') {
            ++i;
        } else if (QStringView(sql).mid(i, 2) == u"--"_s) {
            const qsizetype end = sql.indexOf(u'\n', i);
            i = end < 0 ? n : end + 1;
        } else if (QStringView(sql).mid(i, 2) == u"/*"_s) {
            const qsizetype end = sql.indexOf(u"*/"_s, i + 2);
            i = end < 0 ? n : end + 2;
        } else {
            break;
        }
    }
    qsizetype j = i;
    while (j < n && (sql.at(j).isLetter() || sql.at(j) == u'_'))
        ++j;
    return sql.mid(i, j - i).toUpper();
}

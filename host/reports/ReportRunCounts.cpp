/*
 * Builds the count text with a fixed Brazilian locale, so digits are grouped the same way whatever
 * the machine's own settings.
 */
#include "ReportRunCounts.h"

#include <QLocale>

using namespace Qt::StringLiterals;

QString reportRunCounts(qint64 rows, int pages)
{
    const QLocale brazil(QLocale::Portuguese, QLocale::Brazil);
    QString text = brazil.toString(rows) + (rows == 1 ? u" linha"_s : u" linhas"_s);
    if (pages > 0)
        text += u", "_s + brazil.toString(pages) + (pages == 1 ? u" página"_s : u" páginas"_s);
    return text;
}

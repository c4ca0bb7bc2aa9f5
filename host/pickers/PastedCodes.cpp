/*
 * Splits the text, then filters repeats through a hash set while the list keeps first-seen order:
 * "7; 3,,7" gives 7, 3.
 */
#include "PastedCodes.h"

#include <QRegularExpression>
#include <QSet>

using namespace Qt::StringLiterals;

QStringList pastedCodes(const QString &text)
{
    static const QRegularExpression separators(u"[\\s,;]+"_s);
    QStringList codes;
    QSet<QString> seen;
    for (const QString &code : text.split(separators, Qt::SkipEmptyParts)) {
        // Case counts: "a1" and "A1" both stay.
        if (!seen.contains(code)) {
            seen.insert(code);
            codes.append(code);
        }
    }
    return codes;
}

/*
 * Turns a selection list string into its distinct keys and back again.
 */
#include "SelectionList.h"

#include <QSet>

using namespace Qt::StringLiterals;

QStringList parseSelectionList(const QString &list)
{
    QStringList keys;
    QSet<QStringView> seen;
    // ",B,A,,B," gives B and A: the empty piece is skipped and the second B is already in seen.
    for (const QStringView piece : QStringView(list).tokenize(u',', Qt::SkipEmptyParts)) {
        if (seen.contains(piece))
            continue;
        seen.insert(piece);
        keys.append(piece.toString());
    }
    return keys;
}

QString formatSelectionList(const QStringList &keys)
{
    if (keys.isEmpty())
        return {};
    return u","_s + keys.join(u',') + u","_s;
}

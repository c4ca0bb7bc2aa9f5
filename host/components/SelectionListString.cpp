/*
 * Turns a comma-delimited text into a list of keys and back; selectionString writes through
 * appendSelectionKey, so the comma rules sit in one place.
 */
#include "SelectionListString.h"

#include <QSet>

QStringList selectionKeys(const QString &selection)
{
    QStringList keys;
    QSet<QString> seen;
    const QStringList parts = selection.split(u',');
    for (const QString &part : parts) {
        if (part.trimmed().isEmpty() || seen.contains(part))
            continue;
        seen.insert(part);
        keys.append(part);
    }
    return keys;
}

QString selectionString(const QStringList &keys)
{
    // One for the leading comma, then each key with its trailing one: A and BC need 1 + 2 + 3 = 6.
    qsizetype length = 1;
    for (const QString &key : keys)
        length += key.size() + 1;
    QString text;
    text.reserve(length);
    for (const QString &key : keys)
        appendSelectionKey(text, key);
    return text;
}

void appendSelectionKey(QString &text, const QString &key)
{
    if (key.isEmpty() || key.contains(u','))
        return;
    if (text.isEmpty())
        text.append(u',');
    text.append(key);
    text.append(u',');
}

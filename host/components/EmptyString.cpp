/*
 * Scans the text up to its first character that is neither white space nor one of the listed mask
 * characters; a text of length zero has none and counts as empty.
 */
#include "EmptyString.h"

namespace {

bool isBlankCharacter(QChar c)
{
    if (c.isSpace())
        return true;
    switch (c.unicode()) {
    case u'_': // the blank of an unfilled mask position
    case u'.':
    case u',':
    case u'/':
    case u'-':
    case u':':
    case u'(':
    case u')':
        return true;
    default:
        return false;
    }
}

} // namespace

bool EmptyString(const QString &text)
{
    for (QChar c : text) {
        if (!isBlankCharacter(c))
            return false;
    }
    return true;
}

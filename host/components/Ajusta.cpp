/*
 * Trims a code, then pads it if it holds only the digits 0 to 9 and upper-cases it otherwise.
 */
#include "Ajusta.h"

#include <algorithm>

QString Ajusta(const QString &text, int width)
{
    const QString code = text.trimmed();
    // all_of is true for an empty text, which would otherwise be padded to zeros.
    if (code.isEmpty())
        return code;
    const bool digitsOnly = std::all_of(code.cbegin(), code.cend(), [](QChar c) {
        return c >= u'0' && c <= u'9';
    });
    if (!digitsOnly)
        return code.toUpper();
    return code.rightJustified(width, u'0'); // shorter codes only: rightJustified never cuts
}

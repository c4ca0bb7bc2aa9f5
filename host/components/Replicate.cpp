/*
 * Repeats a text through QString::repeated, after turning away counts below one.
 */
#include "Replicate.h"

QString Replicate(const QString &text, int count)
{
    if (count <= 0)
        return {};
    return text.repeated(count);
}

/*
 * Edits name=value lines by splitting each at its first equals sign. IndexOfName finds the line
 * that Values reads and SetValues changes, so of several lines with one name the first counts.
 */
#include "TStringList.h"

using namespace Qt::StringLiterals;

QString TStringList::Text() const
{
    return lines_.join(u'\n');
}

void TStringList::SetText(const QString &text)
{
    lines_ = text.split(u'\n');
    for (QString &line : lines_) {
        if (line.endsWith(u'\r'))
            line.chop(1);
    }
    // A final line feed ends the last line and starts no new one: "a\r\nb\r\n" leaves "a" and "b".
    // One empty line at most is dropped, so "a\n\n" keeps a blank second line.
    if (!lines_.isEmpty() && lines_.last().isEmpty())
        lines_.removeLast();
}

QString TStringList::Names(int index) const
{
    const QString &line = lines_.at(index);
    const qsizetype eq = line.indexOf(u'=');
    return eq < 0 ? QString() : line.left(eq);
}

int TStringList::IndexOfName(const QString &name) const
{
    for (int i = 0; i < lines_.size(); ++i) {
        const qsizetype eq = lines_.at(i).indexOf(u'=');
        if (eq >= 0 && QStringView(lines_.at(i)).left(eq).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString TStringList::Values(const QString &name) const
{
    const int i = IndexOfName(name);
    // The value keeps its later equals signs: "a=b=c" gives "b=c".
    return i < 0 ? QString() : lines_.at(i).mid(lines_.at(i).indexOf(u'=') + 1);
}

void TStringList::SetValues(const QString &name, const QString &value)
{
    const int i = IndexOfName(name);
    if (value.isEmpty()) {
        if (i >= 0)
            lines_.removeAt(i);
        return;
    }
    const QString line = name % u'=' % value;
    if (i >= 0)
        lines_[i] = line;
    else
        lines_.append(line);
}

/*
 * Each edit changes the line list and then goes through changed(), which runs OnChange at once or,
 * between BeginUpdate and EndUpdate, only notes that a call is owed.
 */
#include "TSQLStrings.h"

void TSQLStrings::Add(const QString &line)
{
    lines_.append(line);
    changed();
}

void TSQLStrings::Insert(int index, const QString &line)
{
    lines_.insert(index, line);
    changed();
}

void TSQLStrings::Delete(int index)
{
    lines_.removeAt(index);
    changed();
}

void TSQLStrings::Clear()
{
    lines_.clear();
    changed();
}

void TSQLStrings::SetText(const QString &text)
{
    // Empty text splits into one empty line, so Count() is then 1, where Clear() leaves 0.
    QStringList lines = text.split(u'\n');
    for (QString &line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
    }
    SetLines(lines);
}

void TSQLStrings::SetLines(const QStringList &lines)
{
    lines_ = lines;
    changed();
}

void TSQLStrings::EndUpdate()
{
    // Pairs nest: only the outermost EndUpdate reports, and one without a BeginUpdate does
    // nothing.
    if (updating_ > 0 && --updating_ == 0 && pending_)
        changed();
}

void TSQLStrings::changed()
{
    if (updating_ > 0) {
        pending_ = true;
        return;
    }
    pending_ = false;
    if (OnChange)
        OnChange();
}

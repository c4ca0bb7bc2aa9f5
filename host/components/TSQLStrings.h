#pragma once
// The statement lines of a query (its SQL property): a list of text lines kept exactly as given,
// blanks and empty lines included. The statement is the lines joined by "\n"; SetText splits at
// "\n" (a "\r" before it is dropped), so SetText(Text()) gives the same lines back. OnChange runs
// after every change, once for a change made between BeginUpdate and EndUpdate.
#include "components_export.h"

#include <QStringList>
#include <functional>

class OMV_COMPONENTS_EXPORT TSQLStrings
{
public:
    int Count() const { return int(lines_.size()); }
    const QString &Strings(int index) const { return lines_.at(index); }
    const QStringList &lines() const { return lines_; }
    QString Text() const { return lines_.join(u'\n'); }

    void Add(const QString &line);
    void Insert(int index, const QString &line);
    void Delete(int index);
    void Clear();
    void SetText(const QString &text);
    void SetLines(const QStringList &lines);

    void BeginUpdate() { ++updating_; }
    void EndUpdate();

    std::function<void()> OnChange;

private:
    void changed();

    QStringList lines_;
    int updating_ = 0;
    bool pending_ = false;
};

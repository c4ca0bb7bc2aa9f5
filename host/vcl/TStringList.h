#pragma once
// The VCL's string list as a list of name=value lines. Setting a value replaces the line of that
// name or adds one; setting an empty value removes the line. Names compare without case.
#include "vcl_export.h"

#include <QStringList>

class OMV_VCL_EXPORT TStringList
{
public:
    int Count() const { return int(lines_.size()); }
    const QString &Strings(int index) const { return lines_.at(index); }
    void Add(const QString &line) { lines_.append(line); }
    void Clear() { lines_.clear(); }
    void Delete(int index) { lines_.removeAt(index); }

    // The lines joined by line feeds, and back.
    QString Text() const;
    void SetText(const QString &text);
    const QStringList &lines() const { return lines_; }

    int IndexOfName(const QString &name) const;
    QString Names(int index) const;
    QString Values(const QString &name) const;
    void SetValues(const QString &name, const QString &value);

private:
    QStringList lines_;
};

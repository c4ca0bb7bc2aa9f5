#pragma once
// The index definitions of a client dataset: a name, the fields it orders by (names joined by
// ';') and options. ixDescending orders by every field of the index from the greatest down;
// ixCaseInsensitive compares text without case.
#include "vcl_export.h"

#include <QList>
#include <QString>
#include <QStringList>

enum TIndexOption { ixPrimary = 1, ixUnique = 2, ixDescending = 4, ixCaseInsensitive = 8 };
using TIndexOptions = int; // bitwise or of TIndexOption values

struct OMV_VCL_EXPORT TIndexDef
{
    QString name;
    QString fields;
    TIndexOptions options = 0;

    QStringList fieldNames() const;
};

class OMV_VCL_EXPORT TIndexDefs
{
public:
    // Raises EDatabaseError when an index of that name exists already or fields is empty.
    TIndexDef &Add(const QString &name, const QString &fields, TIndexOptions options = 0);
    int Count() const { return int(items_.size()); }
    const TIndexDef &Items(int index) const { return items_.at(index); }
    // Null when no index has that name (compared without case).
    const TIndexDef *Find(const QString &name) const;
    void Clear() { items_.clear(); }

private:
    QList<TIndexDef> items_;
};

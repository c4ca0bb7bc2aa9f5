/*
 * Keeps named index definitions in a list, refusing duplicate names and indexes without fields
 * before anything is appended.
 */
#include "TIndexDefs.h"

#include "Exceptions.h"

using namespace Qt::StringLiterals;

QStringList TIndexDef::fieldNames() const
{
    QStringList names = fields.split(u';', Qt::SkipEmptyParts);
    for (QString &name : names)
        name = name.trimmed();
    // Skipping empty parts misses blank ones, which become empty only after trimming: "A; ;B"
    // gives A and B.
    names.removeAll(QString());
    return names;
}

TIndexDef &TIndexDefs::Add(const QString &name, const QString &fields, TIndexOptions options)
{
    if (Find(name))
        throw EDatabaseError(u"Já existe um índice chamado '%1'."_s.arg(name));
    TIndexDef index{name, fields, options};
    if (index.fieldNames().isEmpty())
        throw EDatabaseError(u"O índice '%1' não tem campos."_s.arg(name));
    items_.append(std::move(index));
    // The reference points into items_, so a later Add or Clear can invalidate it.
    return items_.last();
}

const TIndexDef *TIndexDefs::Find(const QString &name) const
{
    for (const TIndexDef &index : items_) {
        if (index.name.compare(name, Qt::CaseInsensitive) == 0)
            return &index;
    }
    return nullptr;
}

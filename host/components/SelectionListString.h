#pragma once
// The selection list string the list picker writes: the picked keys, each between commas,
// ",K1,K2," (empty when nothing is picked). A report query tests a key with a bound parameter,
// e.g. :P_LISTA LIKE '%,' || KEY || ',%'; nothing splices it into SQL.
#include "components_export.h"

#include <QStringList>

// The keys of a selection string in their order, each once; blank entries are dropped and the
// keys are not trimmed (a stored key may end in blanks).
OMV_COMPONENTS_EXPORT QStringList selectionKeys(const QString &selection);
// The selection string of keys; keys holding a comma cannot be written and are left out.
OMV_COMPONENTS_EXPORT QString selectionString(const QStringList &keys);
// Adds one key to a selection string being written, as selectionString writes it.
OMV_COMPONENTS_EXPORT void appendSelectionKey(QString &text, const QString &key);

#pragma once
// A selection list string: the picked keys, each between commas (",K1,K2,"), empty when nothing
// is picked. A key never holds a comma.
#include <QString>
#include <QStringList>

// The keys of the list, each once, in the order first given. Empty pieces (",,", a list without
// its outer commas) hold no key; keys are taken as they stand, spaces included.
QStringList parseSelectionList(const QString &list);
// The list of those keys in its canonical form: ",K1,K2,", or empty for no key.
QString formatSelectionList(const QStringList &keys);

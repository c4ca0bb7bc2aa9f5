#pragma once
// The files a run writes (--dump-controls, --screenshot) must not be files it reads: a slip on
// the command line would otherwise overwrite the settings or the database.
#include <QString>
#include <QStringList>

class OutputTargets
{
public:
    // An error in Portuguese when an output is one of the inputs (the same file, through any
    // path or link), else empty. Outputs that are empty or do not exist yet pass.
    static QString check(const QList<std::pair<QString, QString>> &outputs, // option, path
                         const QStringList &inputs);
};

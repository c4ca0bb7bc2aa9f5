#pragma once
// The files a session writes (--dump-controls, --screenshot) go through the host's output rule
// (reports/OutputPathRule.h): a slip on the command line must not overwrite the settings, the
// database, a definition or a device.
#include <reports/OutputPathRule.h>

#include <QString>
#include <QStringList>

class OutputTargets
{
public:
    // The first refusal in Portuguese, after the option's name; empty when every output passes.
    // Empty outputs are not asked for and pass; so does a path whose folder does not exist (the
    // writing then fails with its message).
    static QString check(const QList<std::pair<QString, QString>> &outputs, // option, path
                         const OutputPathRule &rule);
};

#pragma once
// The settings a screenshot runs with: the demo environment (branch "0001", per-branch mode off,
// the product picture "9.99.999;0;_"), a database file that is never opened, and the one package
// OMV07230.
#include <QString>

class DemoSettingsFile
{
public:
    // Writes the file; returns an error in Portuguese, or empty.
    static QString write(const QString &file, const QString &packagePath);
};

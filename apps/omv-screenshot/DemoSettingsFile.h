#pragma once
// The settings a screenshot runs with: the demo environment (branch "0001", per-branch mode off,
// the product picture "9.99.999;0;_"), an empty database file beside it (the screen runs no
// query while it only opens), and the one package OMV07230.
#include <QString>

class DemoSettingsFile
{
public:
    // Writes the file; returns an error in Portuguese, or empty.
    static QString write(const QString &file, const QString &packagePath);
};

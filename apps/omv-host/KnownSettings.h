#pragma once
// The sections and keys the host settings file may hold: the one list to extend when a part of
// the system reads a new setting. Anything else in the file is a mistake (a key spelt "Driver"
// for "driver" is silently not read), and check() reports it naming the file.
#include <QList>
#include <QString>
#include <QStringList>

struct KnownSection
{
    QString name;
    QStringList keys; // empty: any key (the keys are screen codes)
};

class KnownSettings
{
public:
    static const QList<KnownSection> &sections();
    // The unknown sections and keys of the settings file, in one message in Portuguese naming the
    // file; empty when every one is known. The file must be readable INI.
    static QString check(const QString &settingsFile);
};

#pragma once
// The host's own part of the settings file (the environment services read the rest): the
// packages its "Módulos" menu offers.
//
//   [packages]
//   OMV07230=libomv07230.so          the package file of screen code OMV07230
//   [menu]
//   OMV07230=Movimentação de Pedidos  its menu caption (default: the code)
//
// A relative package path is resolved against the settings file's folder, then against the
// executable's ../lib; when neither holds the file, the first is kept so that the loader's error
// names it.
#include <QList>
#include <QString>

struct PackageEntry
{
    QString code;    // the screen code, as in --open
    QString caption; // menu text
    QString path;    // absolute path of the package file
};

struct HostSettingsResult
{
    QList<PackageEntry> packages; // in the order of their codes
    QString error;                // empty when the file was read
    bool ok() const { return error.isEmpty(); }
};

class HostSettings
{
public:
    [[nodiscard]] static HostSettingsResult read(const QString &settingsFile);
    static QString resolvePackagePath(const QString &value, const QString &settingsDir,
                                      const QString &libraryDir);
};

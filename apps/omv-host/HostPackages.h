#pragma once
// The packages the host offers: each is loaded on its first opening (load, then Initialize) and
// opened through its IniProc; unloadAll runs each Finalize and releases the libraries, the last
// loaded first. Failures are shown through the application object and the host goes on.
#include "HostSettings.h"

#include <QList>
#include <QString>

#include <memory>
#include <utility>
#include <vector>

class Package;

class HostPackages
{
public:
    explicit HostPackages(QList<PackageEntry> entries);
    ~HostPackages();
    HostPackages(const HostPackages &) = delete;
    HostPackages &operator=(const HostPackages &) = delete;

    const QList<PackageEntry> &entries() const { return entries_; }
    // The entry of a screen code (compared without regard to case), or null.
    const PackageEntry *find(const QString &code) const;

    // Loads the package of code when needed and calls its IniProc through the event guard (the
    // silent abort stays silent, any other exception is shown). False when the code is unknown,
    // the package would not load, or IniProc raised.
    bool open(const QString &code);

    // The loaded package of code, or null.
    Package *loaded(const QString &code) const;

    // Finalize and release every loaded package. Call once the screens they made are gone.
    void unloadAll();

private:
    Package *ensureLoaded(const PackageEntry &entry);

    QList<PackageEntry> entries_;
    std::vector<std::pair<QString, std::unique_ptr<Package>>> loaded_; // in load order
};

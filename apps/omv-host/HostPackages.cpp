/*
 * Looks packages up by screen code, loads them on demand and owns the loaded ones in a list kept
 * in load order. open() goes from the configured entry through ensureLoaded() to the package's
 * IniProc, and a second opening reuses the package already in the list. unloadAll() empties that
 * list from its back; the destructor calls it too and finds nothing to do when it has already run.
 */
#include "HostPackages.h"

#include <vcl/EventBinding.h>
#include <vcl/PackageLoader.h>
#include <vcl/TApplication.h>

using namespace Qt::StringLiterals;

HostPackages::HostPackages(QList<PackageEntry> entries) : entries_(std::move(entries))
{}

HostPackages::~HostPackages()
{
    unloadAll();
}

const PackageEntry *HostPackages::find(const QString &code) const
{
    for (const PackageEntry &entry : entries_) {
        if (entry.code.compare(code, Qt::CaseInsensitive) == 0)
            return &entry;
    }
    return nullptr;
}

Package *HostPackages::loaded(const QString &code) const
{
    const PackageEntry *entry = find(code);
    if (!entry)
        return nullptr;
    for (const auto &[loadedCode, package] : loaded_) {
        // An exact comparison is enough: ensureLoaded() stores the code as the entry spells it,
        // and find() has already turned the caller's spelling into that one.
        if (loadedCode == entry->code)
            return package.get();
    }
    return nullptr;
}

Package *HostPackages::ensureLoaded(const PackageEntry &entry)
{
    if (Package *package = loaded(entry.code))
        return package;
    PackageLoadResult result = PackageLoader::load(entry.path);
    if (!result.ok()) {
        Application()->ShowMessage(TMsgKind::Error, result.error.message);
        return nullptr;
    }
    loaded_.emplace_back(entry.code, std::move(result.package));
    return loaded_.back().second.get();
}

bool HostPackages::open(const QString &code)
{
    const PackageEntry *entry = find(code);
    if (!entry) {
        Application()->ShowMessage(
            TMsgKind::Error,
            u"O módulo '%1' não está configurado na seção [packages]."_s.arg(code));
        return false;
    }
    Package *package = ensureLoaded(*entry);
    if (!package)
        return false;
    return guardedCall([package] { package->iniProc(); });
}

void HostPackages::unloadAll()
{
    while (!loaded_.empty()) {
        // Taken out of the list before its unload runs, so loaded() no longer finds it; the
        // library goes when this pointer ends with the pass.
        std::unique_ptr<Package> package = std::move(loaded_.back().second);
        loaded_.pop_back();
        guardedCall([&package] { package->unload(); });
    }
}

/*
 * Reaches the screen package in two independent ways. A static QLibrary, never unloaded here, maps
 * the file and resolves the exported variables behind state() by mangled name; load() goes through
 * the host's loader and gives a handle of its own. The references in a ModuleState point into the
 * mapped file, so pin() comes first and keeps them valid between loads.
 */
#include "LoadedScreenPackage.h"

#include "TestSettingsFile.h"

#include <vcl/TForm.h>

#include <QLibrary>
#include <gtest/gtest.h>

namespace {

QLibrary &pinned()
{
    static QLibrary library(TestSettingsFile::screenPackage());
    return library;
}

// Gives a reference to the variable itself, so writes reach the package. An unknown name fails the
// test and yields a dummy shared by all missing names of that type.
template <class T> T &exported(const char *mangledName)
{
    void *address = reinterpret_cast<void *>(pinned().resolve(mangledName));
    if (!address) {
        ADD_FAILURE() << "the package does not export " << mangledName;
        static T none{};
        return none;
    }
    return *static_cast<T *>(address);
}

} // namespace

TForm *ModuleState::frmMovPed() const
{
    return qobject_cast<TForm *>(frmMovPedRef.data());
}

bool LoadedScreenPackage::pin()
{
    QLibrary &library = pinned();
    if (library.isLoaded())
        return true;
    if (!library.load()) {
        ADD_FAILURE() << "cannot load " << library.fileName().toStdString() << ": "
                      << library.errorString().toStdString();
        return false;
    }
    return true;
}

ModuleState LoadedScreenPackage::state()
{
    return {
        exported<bool>("_ZN12Cli_omv0723010boIdCriadoE"),
        exported<QString>("_ZN12Cli_omv072309stNrListaE"),
        exported<QString>("_ZN12Cli_omv0723010stVendedorE"),
        exported<QString>("_ZN12Cli_omv072309stClienteE"),
        exported<QString>("_ZN12Cli_omv0723014stLocalEntregaE"),
        exported<QPointer<QObject>>("_ZN12Cli_omv072309frmMovPedE"),
    };
}

std::unique_ptr<Package> LoadedScreenPackage::load()
{
    PackageLoadResult result = PackageLoader::load(TestSettingsFile::screenPackage());
    EXPECT_TRUE(result.ok()) << result.error.message.toStdString();
    // The move is needed because a member of a local is not moved implicitly. EXPECT does not stop
    // the test, so callers check for null.
    return std::move(result.package);
}

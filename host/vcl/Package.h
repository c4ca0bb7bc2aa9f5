#pragma once
// A package loaded by PackageLoader: its entries, its unit table, and its unload. While the handle
// is loaded the package's start steps have run; unload() (or the destructor) runs Finalize and
// lets go of the library, which the system unmaps once no handle of the same file holds it.
// Unload only after every object the package made (its screens) is gone: their code and the
// package's constant data (texts of its exceptions, its unit table) go with the library.
#include "PackageInfo.h"
#include "vcl_export.h"

#include <QFunctionPointer>
#include <QString>

class OMV_VCL_EXPORT Package
{
public:
    using Entry = void (*)();
    using InfoEntry = const PackageInfoTable *(*)();

    ~Package();
    Package(const Package &) = delete;
    Package &operator=(const Package &) = delete;

    // The absolute path the package was loaded from.
    QString fileName() const { return fileName_; }
    bool isLoaded() const { return loaded_; }

    // Opens the package's screen through its IniProc. The package's exceptions pass through
    // unchanged; an unloaded handle raises EInvalidOperation.
    void iniProc();

    // The unit table the package gave at load time.
    const PackageInfoTable &packageInfo() const { return *info_; }

    // Any exported symbol of the package (a function or a variable), or null when it has none or
    // the handle is unloaded.
    QFunctionPointer resolve(const char *symbol) const;

    // Runs Finalize, then releases the library. The library is released even when Finalize
    // raises; the exception then propagates. Does nothing on an unloaded handle.
    void unload();

private:
    friend class PackageLoader;
    struct Entries
    {
        Entry iniProc = nullptr;
        Entry initialize = nullptr;
        Entry finalize = nullptr;
        InfoEntry packageInfoTable = nullptr;
    };
    Package(void *handle, QString fileName, Entries entries, const PackageInfoTable *info);

    void *handle_; // the system loader's handle: each load of a file counts once
    QString fileName_;
    Entries entries_;
    const PackageInfoTable *info_;
    bool loaded_ = true;
};

#pragma once
// The host's package loader: loads a package library, checks that it exports the package entries
// (Initialize, Finalize, GetPackageInfoTable, IniProc) and that the host has every package its
// table requires (RequiredPackages), and runs Initialize. Every load of a file runs Initialize
// again, and every unload Finalize: the package's units count their starts, so only the first
// start and the last end do their work. Failures come back as a structured error
// whose message (in Portuguese) names the file and the cause; nothing is thrown.
#include "Package.h"
#include "vcl_export.h"

#include <QString>

#include <memory>

struct OMV_VCL_EXPORT PackageLoadError
{
    enum class Code {
        None,
        NotFound,           // no such file
        NotALibrary,        // the file is not a shared library
        LoadFailed,         // a library the system would not load (missing dependency, symbol)
        MissingEntry,       // one of the package entries is not exported
        InvalidPackageInfo, // GetPackageInfoTable gave no usable unit table
        MissingPackage,     // a package the table requires is not loaded in the host
        StartFailed,        // Initialize raised
    };
    Code code = Code::None;
    QString file;    // absolute path
    QString entry;   // the missing entry, for MissingEntry
    QString package; // the missing required package, for MissingPackage
    QString message;
};

struct OMV_VCL_EXPORT PackageLoadResult
{
    std::unique_ptr<Package> package; // null on an error
    PackageLoadError error;
    bool ok() const { return package != nullptr; }
};

class OMV_VCL_EXPORT PackageLoader
{
public:
    // The entries every package exports, in the order they are checked.
    static constexpr const char *InitializeEntry = "Initialize";
    static constexpr const char *FinalizeEntry = "Finalize";
    static constexpr const char *PackageInfoEntry = "GetPackageInfoTable";
    static constexpr const char *IniProcEntry = "IniProc";

    // Loads the package at path (relative paths against the current directory) and starts it.
    [[nodiscard]] static PackageLoadResult load(const QString &path);
};

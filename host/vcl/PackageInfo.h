#pragma once
// What the host's package loader reads from a package through its exported entry
// GetPackageInfoTable: the unit table (each unit's start and end routine, in start order), the
// packages it requires and its flags. Packages and loader share this layout.
#include <cstdint>

extern "C" {

using PackageUnitRoutine = void (*)();

struct PackageUnitEntry
{
    const char *name;
    PackageUnitRoutine start; // may be null
    PackageUnitRoutine end;   // may be null
};

struct PackageInfoTable
{
    std::int32_t unitCount;
    const PackageUnitEntry *units;
    std::int32_t requiredCount;
    const char *const *requiredPackages;
    std::uint32_t flags; // PackageFlag values
};

enum PackageFlag : std::uint32_t {
    pfRunOnly = 1u << 0,
};
}
